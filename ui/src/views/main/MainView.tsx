import { useEffect, useState } from "preact/hooks";
import { ArchiveList } from "../archive/ArchiveList";
import { DetailsPane } from "../details/DetailsPane";
import { ErrorBoundary } from "../shared/ErrorBoundary";
import { SettingsView } from "../settings/SettingsView";
import { Sidebar } from "../sidebar/Sidebar";
import type { MainViewName } from "./mainViewName";
import { endSignedInWork, startSignedInWork } from "./signedInWork";

// Mounted exactly while a user is signed in, so its unmount is the sign-out clean-up.
export function MainView() {
  const [currentView, setCurrentView] = useState<MainViewName>("archive");
  useEffect(() => {
    startSignedInWork();
    return endSignedInWork;
  }, []);
  return (
    <div class="application">
      <ErrorBoundary what="Die Menüeinträge">
        <Sidebar currentView={currentView} setCurrentView={setCurrentView} />
      </ErrorBoundary>
      <main>
        {currentView === "settings" ? (
          <ErrorBoundary what="Die Einstellungen">
            <SettingsView />
          </ErrorBoundary>
        ) : (
          <section class="archive">
            <ErrorBoundary what="Die Aufnahmen">
              <ArchiveList />
            </ErrorBoundary>
            <ErrorBoundary what="Die Details">
              <DetailsPane />
            </ErrorBoundary>
          </section>
        )}
      </main>
    </div>
  );
}
