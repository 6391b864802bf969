import { useEffect, useMemo, useState } from "preact/hooks";
import type { Broadcast } from "../../api/records";
import { matchesSearch } from "../../format/search";
import { ARCHIVE_TTL, archiveStore } from "../../stores/archive";
import { recordedNewestFirst, scheduledOldestFirst } from "../../stores/archiveOrder";
import { ErrorBoundary } from "../shared/ErrorBoundary";
import { useStore } from "../shared/useStore";
import { RecordedArchiveItem } from "./RecordedArchiveItem";
import { ScheduledArchiveItem } from "./ScheduledArchiveItem";
import { archiveMessage, type ArchiveListState } from "./archiveMessage";

interface Group {
  title: string;
  items: Broadcast[];
}

export function ArchiveList() {
  const items = useStore(archiveStore, (state) => state.items);
  const loading = useStore(archiveStore, (state) => state.loading);
  const errors = useStore(archiveStore, (state) => state.errors);
  const selectedID = useStore(archiveStore, (state) => state.selectedID);
  const [search, setSearch] = useState("");

  // Recordings appear on the service while the list is open, so it reloads whatever the data's age.
  useEffect(() => {
    archiveStore.getState().loadIfExpired();
    const timer = setInterval(() => void archiveStore.getState().load(), ARCHIVE_TTL);
    return () => clearInterval(timer);
  }, []);

  const groups = useMemo(
    () =>
      [
        { title: "Aufgenommen", items: recordedNewestFirst(items) },
        { title: "Programmiert", items: scheduledOldestFirst(items) },
      ]
        .map((group): Group => ({
          ...group,
          items: group.items.filter((item) => matchesSearch(item, search)),
        }))
        .filter((group) => group.items.length > 0),
    [items, search],
  );

  return (
    <div class="archive-list">
      <div
        class="archive-list-refresh"
        data-loading={String(loading)}
        onClick={() => void archiveStore.getState().load()}
      >
        Aktualisieren
        <span class="material-icons">refresh</span>
      </div>
      <div class="archive-list-search">
        <span class="material-icons">search</span>
        <input
          type="search"
          placeholder="Schnellsuche"
          title="Filtert nach Titel, Untertitel und Kurztext"
          value={search}
          onInput={(event) => setSearch(event.currentTarget.value)}
        />
      </div>
      {groups.length > 0 ? (
        <ul>
          {groups.map((group) => (
            <li key={group.title}>
              <h3>{group.title}</h3>
              <ul>
                {group.items.map((item) => (
                  <ErrorBoundary key={item.id} what="Die Angaben zur Sendung">
                    <ArchiveItem item={item} selected={item.id === selectedID} />
                  </ErrorBoundary>
                ))}
              </ul>
            </li>
          ))}
        </ul>
      ) : (
        <Message loading={loading} query={search} recordCount={items.length} errors={errors} />
      )}
    </div>
  );
}

function ArchiveItem({ item, selected }: { item: Broadcast; selected: boolean }) {
  const props = { item, selected, onClick: () => archiveStore.getState().setSelected(item.id) };
  return item.recorded ? <RecordedArchiveItem {...props} /> : <ScheduledArchiveItem {...props} />;
}

function Message(state: ArchiveListState) {
  const { icon, text } = archiveMessage(state);
  return (
    <div class="archive-list-message">
      <div class={`icon ${icon}`} />
      <p>{text}</p>
    </div>
  );
}
