import type { ComponentChildren } from "preact";
import { showMessage } from "../../shell/dialog";
import { revealItemInDir } from "../../shell/opener";
import { downloadsStore } from "../../stores/downloads";
import { preferencesStore } from "../../stores/preferences";
import { sessionStore } from "../../stores/session";
import type { MainViewName } from "../main/mainViewName";
import { useStore } from "../shared/useStore";

interface Props {
  currentView: MainViewName;
  setCurrentView(view: MainViewName): void;
}

export function Sidebar({ currentView, setCurrentView }: Props) {
  const running = useStore(
    downloadsStore,
    (state) => state.items.filter((item) => item.status === "running").length,
  );
  const downloadFolder = useStore(preferencesStore, (state) => state.downloadFolder);

  const revealFolder = () => {
    revealItemInDir(downloadFolder).catch(() => undefined);
  };

  return (
    <nav class="sidebar">
      <ul>
        <Entry
          className={activeWhen(currentView === "archive")}
          icon="cloud"
          title="Downloads"
          onClick={() => setCurrentView("archive")}
        >
          {running > 0 && <span>{running}</span>}
        </Entry>
        <Entry icon="folder" title="Downloads-Ordner öffnen" onClick={revealFolder} />
        <Entry
          className={activeWhen(currentView === "settings")}
          icon="settings"
          title="Einstellungen"
          onClick={() => setCurrentView("settings")}
        />
        <Entry className="logout" icon="exit_to_app" title="Abmelden" onClick={() => void signOut()} />
      </ul>
    </nav>
  );
}

interface EntryProps {
  icon: string;
  title: string;
  className?: string;
  onClick(): void;
  children?: ComponentChildren;
}

function Entry({ icon, title, className, onClick, children }: EntryProps) {
  return (
    <li class={className} onClick={onClick}>
      <a class="material-icons" title={title}>
        {icon}
      </a>
      {children}
    </li>
  );
}

function activeWhen(shown: boolean): string | undefined {
  return shown ? "active" : undefined;
}

// MainView's unmount does the rest of the sign-out once the token is gone.
async function signOut(): Promise<void> {
  const answer = await showMessage("Bist du sicher?", { title: "Abmelden", buttons: "OkCancel" }).catch(
    () => undefined,
  );
  if (answer === "Ok") sessionStore.getState().setToken(null);
}
