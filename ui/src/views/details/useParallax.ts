import type { RefObject } from "preact";
import { useEffect } from "preact/hooks";

// The picture moves slower than the card above it. Scroll events can come many times a frame,
// so the shift is applied once per frame, and the listener is passive so it never holds up the
// scrolling.
export function useParallax(
  container: RefObject<HTMLElement>,
  background: RefObject<HTMLElement>,
  shownID: number | null,
): void {
  useEffect(() => {
    const root = container.current;
    if (shownID === null || !root) return;
    let frame: number | undefined;
    const onScroll = () => {
      if (frame !== undefined) return;
      frame = requestAnimationFrame(() => {
        frame = undefined;
        if (background.current) background.current.style.transform = `translateY(${0.3 * root.scrollTop}px)`;
      });
    };
    root.addEventListener("scroll", onScroll, { passive: true });
    return () => {
      root.removeEventListener("scroll", onScroll);
      if (frame !== undefined) cancelAnimationFrame(frame);
    };
  }, [shownID]);
}
