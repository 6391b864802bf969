import { useRef } from "preact/hooks";
import { serviceOrigin } from "../../api/settings";
import { pickImageVersion } from "../../format/imageVersion";
import { openUrl } from "../../shell/opener";
import { archiveStore } from "../../stores/archive";
import { preferencesStore } from "../../stores/preferences";
import { ErrorBoundary } from "../shared/ErrorBoundary";
import { useStore } from "../shared/useStore";
import { DetailsHeader } from "./DetailsHeader";
import { displayText, textPieces } from "./displayText";
import { startPlayback } from "./playback";
import { cssUrl } from "./safeUrl";
import { useFetchedBroadcast } from "./useFetchedBroadcast";
import { useParallax } from "./useParallax";

// Before the picture band has been laid out there is no width to measure.
const UNMEASURED_WIDTH = 300;

export function DetailsPane() {
  return (
    <ErrorBoundary what="Die Details">
      <Pane />
    </ErrorBoundary>
  );
}

// What the pane offers to do follows the archive's record: the fetched one may be newer than
// what the archive has actually recorded.
function Pane() {
  const selectedID = useStore(archiveStore, (state) => state.selectedID);
  const listed = useStore(archiveStore, (state) => state.items.find((item) => item.id === state.selectedID));
  const fetched = useFetchedBroadcast(selectedID);
  const rootRef = useRef<HTMLDivElement>(null);
  const backgroundRef = useRef<HTMLDivElement>(null);
  useParallax(rootRef, backgroundRef, listed ? listed.id : null);

  if (!listed) return <div class="details" ref={rootRef} />;
  const shown = fetched ?? listed;
  const picture = pickImageVersion(shown.image, backgroundRef.current?.clientWidth ?? UNMEASURED_WIDTH);
  const play = () =>
    startPlayback(listed, preferencesStore.getState().preferredQuality, navigator.userAgent).catch(
      (error: unknown) => console.error("Wiedergabe fehlgeschlagen:", error),
    );
  const showAll = () => void openUrl(`${serviceOrigin}/tv-sendungen/${listed.id}`).catch(() => undefined);

  return (
    <div class="details" ref={rootRef}>
      <div
        class="details-background"
        ref={backgroundRef}
        data-fallback={String(shown.image.fallback)}
        style={{ backgroundImage: cssUrl(picture?.url) }}
      />
      {/* A new selection gets a fresh chance after a record that could not be drawn. */}
      <ErrorBoundary key={listed.id} what="Die Details">
        <div class="details-wrapper">
          <DetailsHeader shown={shown} playable={listed.recorded} onPlay={play} onShowAll={showAll} />
          <div class="details-body">
            {textPieces(displayText(shown.description) || "Keine Beschreibung verfügbar")}
          </div>
        </div>
      </ErrorBoundary>
    </div>
  );
}
