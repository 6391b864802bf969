import { openFileDialog } from "../../shell/dialog";
import { MAX_PARALLEL_DOWNLOADS, preferencesStore } from "../../stores/preferences";
import { useStore } from "../shared/useStore";

export function DownloadSettings() {
  const downloadFolder = useStore(preferencesStore, (state) => state.downloadFolder);
  const parallelDownloads = useStore(preferencesStore, (state) => state.parallelDownloads);
  const deleteAfterCompletion = useStore(preferencesStore, (state) => state.deleteAfterCompletion);
  const preferences = preferencesStore.getState();

  return (
    <fieldset>
      <legend>Downloads</legend>
      <p>
        <label>Wähle den gewünschten Download-Ordner</label>
        <input
          type="text"
          readOnly
          value={downloadFolder}
          onClick={() => void chooseFolder(downloadFolder)}
        />
      </p>
      <p>
        <label>Anzahl parallel laufender Downloads</label>
        <input
          type="number"
          min={1}
          max={MAX_PARALLEL_DOWNLOADS}
          value={parallelDownloads}
          onInput={(event) => {
            const field = event.currentTarget;
            preferences.setParallelDownloads(Number(field.value));
            // The store may keep its value (5 typed over a 3), and then nothing redraws the field.
            field.value = String(preferencesStore.getState().parallelDownloads);
          }}
        />
      </p>
      <p>
        <label class="checkbox">
          <input
            type="checkbox"
            checked={deleteAfterCompletion}
            onChange={(event) => preferences.setDeleteAfterCompletion(event.currentTarget.checked)}
          />
          Nach Download Aufnahme aus Archiv entfernen
        </label>
      </p>
    </fieldset>
  );
}

async function chooseFolder(current: string): Promise<void> {
  const chosen = await openFileDialog({
    title: "Download-Ordner wählen",
    defaultPath: current,
    directory: true,
    canCreateDirectories: true,
  }).catch(() => null);
  if (chosen) preferencesStore.getState().setDownloadFolder(chosen);
}
