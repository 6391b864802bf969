import { useEffect, useMemo, useState } from "preact/hooks";
import { NarrowingSearch } from "../../format/narrowingSearch";
import { searchQuery, searchText } from "../../format/search";
import { ARCHIVE_TTL, archiveStore } from "../../stores/archive";
import { recordedNewestFirst, scheduledOldestFirst } from "../../stores/archiveOrder";
import { useStore } from "../shared/useStore";
import { ArchiveGroups, type Group } from "./ArchiveGroups";
import { archiveMessage, type ArchiveListState } from "./archiveMessage";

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

  // Sorted and lower-cased once per load, not once per keystroke.
  const sorted = useMemo(
    () =>
      [
        { title: "Aufgenommen", items: recordedNewestFirst(items) },
        { title: "Programmiert", items: scheduledOldestFirst(items) },
      ].map(({ title, items }) => ({ title, search: new NarrowingSearch(items, items.map(searchText)) })),
    [items],
  );
  const groups = useMemo(() => {
    const wanted = searchQuery(search);
    return sorted
      .map(({ title, search }): Group => ({ title, items: search.find(wanted) }))
      .filter((group) => group.items.length > 0);
  }, [sorted, search]);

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
        <ArchiveGroups groups={groups} selectedID={selectedID} />
      ) : (
        <Message loading={loading} query={search} recordCount={items.length} errors={errors} />
      )}
    </div>
  );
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
