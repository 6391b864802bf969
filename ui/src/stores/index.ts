// Importing this module restores the persisted stores, in the order the start-up relies on.
export { sessionStore, isSignedIn, sessionGeneration } from "./session";
export { preferencesStore, MAX_PARALLEL_DOWNLOADS } from "./preferences";
export { downloadsStore } from "./downloads";
export { channelsStore, CHANNELS_TTL } from "./channels";
export { archiveStore, ARCHIVE_TTL } from "./archive";
export { downloadHistoryStore } from "./downloadHistory";
