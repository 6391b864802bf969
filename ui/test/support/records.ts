import type { Broadcast, RecordingFile } from "../../src/api/records";

export function broadcast(overrides: Partial<Broadcast> = {}): Broadcast {
  return {
    id: 1,
    title: "Tatort",
    subtitle: null,
    startsAt: "2024-03-05T20:15:00Z",
    endsAt: "2024-03-05T21:45:00Z",
    recorded: true,
    files: [],
    image: { id: null, description: null, fallback: false, versions: [] },
    description: null,
    channelID: null,
    duration: 90,
    roles: null,
    genre: null,
    seriesSeason: null,
    seriesNumber: null,
    country: null,
    productionYear: null,
    qualities: [],
    ...overrides,
  };
}

export function recordingFile(
  quality: string,
  file = `https://cdn.example.test/${quality}.mp4`,
): RecordingFile {
  return { file, quality, quality_description: quality.toUpperCase() };
}
