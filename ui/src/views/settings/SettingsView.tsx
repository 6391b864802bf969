import { useEffect, useState } from "preact/hooks";
import { appVersion } from "../../shell/app";
import { sessionStore } from "../../stores/session";
import { useStore } from "../shared/useStore";
import { AutomaticDownloadSettings } from "./AutomaticDownloadSettings";
import { DownloadSettings } from "./DownloadSettings";

export function SettingsView() {
  const user = useStore(sessionStore, (state) => state.user);
  const [version, setVersion] = useState("");

  useEffect(() => {
    appVersion().then(setVersion, (error: unknown) => console.error(error));
  }, []);

  return (
    <div class="settings">
      <h1>Einstellungen</h1>
      {user && (
        <fieldset>
          <legend>Profil</legend>
          <p>
            Name: {user.firstName} {user.lastName}
            <br />
            E-Mail: {user.email}
          </p>
        </fieldset>
      )}
      <DownloadSettings />
      <AutomaticDownloadSettings />
      <small>Movra Downloader Version: {version}</small>
    </div>
  );
}
