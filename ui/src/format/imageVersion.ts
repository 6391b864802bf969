import type { Image, ImageVersion } from "../api/records";

// The nearest version that is at most a sixth narrower than wanted, since a slight upscale looks
// better than a much larger download; failing that, the nearest of all.
export function pickImageVersion(image: Image, width: number): ImageVersion | undefined {
  const nearestFirst = [...image.versions].sort(
    (a, b) => Math.abs(a.width - width) - Math.abs(b.width - width),
  );
  return nearestFirst.find((version) => version.width * 1.2 >= width) ?? nearestFirst[0];
}
