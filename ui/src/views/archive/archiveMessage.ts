export type MessageIcon = "icon-loading" | "icon-sad-cloud" | "icon-error";

export interface ArchiveMessage {
  icon: MessageIcon;
  text: string;
}

export interface ArchiveListState {
  loading: boolean;
  query: string;
  recordCount: number;
  errors: readonly string[];
}

// Shown in place of the groups when the search leaves both of them empty. A reload keeps the old
// records, so while loading the user is told to wait rather than that nothing matched.
export function archiveMessage({ loading, query, recordCount, errors }: ArchiveListState): ArchiveMessage {
  if (loading) return { icon: "icon-loading", text: "Dein Langzeit-Archiv wird geladen…" };
  if (query.trim() !== "" && recordCount > 0)
    return { icon: "icon-sad-cloud", text: "Keine Aufnahmen zu deiner Suche gefunden" };
  if (errors.length > 0) return { icon: "icon-error", text: errors.join(", ") };
  return { icon: "icon-sad-cloud", text: "Du hast keine Aufnahmen in deinem Archiv" };
}
