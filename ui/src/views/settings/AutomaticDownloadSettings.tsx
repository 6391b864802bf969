import { QUALITIES, type QualityCode } from "../../format/qualities";
import { preferencesStore } from "../../stores/preferences";
import { useStore } from "../shared/useStore";

const QUALITY_TEXTS: Record<QualityCode, string> = {
  ad: "AD Hörfilmspur",
  nq: "NQ Normale Qualität",
  hq: "HQ Hohe Qualität",
  hd: "HD High Definition",
};

export function AutomaticDownloadSettings() {
  const enabled = useStore(preferencesStore, (state) => state.enableAutomaticDownloads);
  const preferredQuality = useStore(preferencesStore, (state) => state.preferredQuality);
  const preferences = preferencesStore.getState();

  return (
    <fieldset>
      <legend>Automatische Downloads und Wiedergabe</legend>
      <p>
        <label class="checkbox">
          <input
            type="checkbox"
            checked={enabled}
            onChange={(event) => preferences.setEnableAutomaticDownloads(event.currentTarget.checked)}
          />
          Automatische Downloads aktivieren
        </label>
      </p>
      <p>
        <label>Bevorzugte Qualität</label>
        <select
          value={preferredQuality}
          onChange={(event) => preferences.setPreferredQuality(event.currentTarget.value)}
        >
          {QUALITIES.map((quality) => (
            <option key={quality} value={quality}>
              {QUALITY_TEXTS[quality]}
            </option>
          ))}
        </select>
      </p>
    </fieldset>
  );
}
