// The back end reports a failed transfer in English: its own words for the step that failed, then
// the system's or the HTTP client's text. Only the leading words and the error number at the end
// are relied on; the system's text itself may be in any language.

export interface FailureReason {
  // The short German text shown in the item's line.
  text: string;
  // The failure lies with the download folder, so every download into it would fail the same way.
  folderWide: boolean;
}

export const REASON_FOLDER_UNREACHABLE = "Zielordner nicht erreichbar";
export const REASON_NO_SPACE = "Kein Speicherplatz";
export const REASON_CONNECTION_LOST = "Verbindung unterbrochen";
export const REASON_SERVER_UNREACHABLE = "Server nicht erreichbar";
export const REASON_GENERIC = "Download fehlgeschlagen";

// The back end decides whether the folder itself is at fault (missing, no folder, takes no new
// file) and then says so in these leading words.
const FOLDER_UNUSABLE = "The download folder is unusable: ";
const FOLDER_STEPS = ["Cannot create the download folder: ", FOLDER_UNUSABLE];
// Steps on the one file opened or moved, whose trouble (another program holding it, a refusal for
// that file alone) is the download's own.
const MOVE_STEP = "Cannot move the finished file into place: ";
const FILE_STEPS = ["Cannot open the part file: ", MOVE_STEP];
// Steps on a file that was open already: a device error there means the drive or share went away.
const OPEN_FILE_STEPS = ["Cannot write the part file: ", "Cannot flush the part file: "];

// Linux ends the system's text with "(errno)", Windows with "(os error code)".
const LINUX_CODE = /\((\d+)\)$/;
const WINDOWS_CODE = /\(os error (\d+)\)$/;

// ENOSPC, EDQUOT; ERROR_HANDLE_DISK_FULL, ERROR_DISK_FULL.
const LINUX_NO_SPACE = [28, 122];
const WINDOWS_NO_SPACE = [39, 112];
// A drive or share that went away while being written: EIO, ENXIO, ENODEV, EROFS, ENOTCONN, ESTALE;
// ERROR_WRITE_PROTECT, ERROR_NOT_READY, ERROR_BAD_NETPATH, ERROR_DEV_NOT_EXIST, ERROR_UNEXP_NET_ERR,
// ERROR_NETNAME_DELETED, ERROR_BAD_NET_NAME, ERROR_NO_SUCH_DEVICE, ERROR_DEVICE_NOT_CONNECTED.
const LINUX_GONE = [5, 6, 19, 30, 107, 116];
const WINDOWS_GONE = [19, 21, 53, 55, 59, 64, 67, 433, 1167];

const CONNECTION_LOST = [
  /^transfer closed/i,
  /^Recv failure/i,
  /^Send failure/i,
  /^Failure when receiving data/i,
  /^Empty reply from server/i,
  /^Operation timed out/i,
  /Connection reset/i,
  /^HTTP\/2 stream/i,
];
const SERVER_UNREACHABLE = [/^Could not resolve/i, /^Couldn't resolve/i, /^Failed to connect/i];

export function failureReason(message: string): FailureReason {
  const local = localFailure(message);
  if (local) return local;
  const status = /^HTTP (\d{3})\b/.exec(message);
  if (status) return { text: `Server antwortet mit HTTP ${status[1]}`, folderWide: false };
  if (endedEarly(message) || CONNECTION_LOST.some((pattern) => pattern.test(message))) return ownReason(REASON_CONNECTION_LOST);
  if (SERVER_UNREACHABLE.some((pattern) => pattern.test(message))) {
    return ownReason(REASON_SERVER_UNREACHABLE);
  }
  return ownReason(REASON_GENERIC);
}

function localFailure(message: string): FailureReason | undefined {
  const startsWith = (prefix: string) => message.startsWith(prefix);
  const folderStep = FOLDER_STEPS.some(startsWith);
  const openFileStep = OPEN_FILE_STEPS.some(startsWith);
  if (!folderStep && !openFileStep && !FILE_STEPS.some(startsWith)) return undefined;
  const code = systemCode(message);
  if (code?.noSpace) return { text: REASON_NO_SPACE, folderWide: true };
  if (folderStep || (openFileStep && code?.gone)) return { text: REASON_FOLDER_UNREACHABLE, folderWide: true };
  return ownReason(REASON_GENERIC);
}

// Whether the transfer failed at its very end, moving the finished part file onto the target, when
// every byte had been written and flushed.
export function failedMovingIntoPlace(message: string): boolean {
  return message.startsWith(MOVE_STEP) || message.startsWith(FOLDER_UNUSABLE + MOVE_STEP);
}

// The body ended before its stated length; one longer than stated is the server's fault.
function endedEarly(message: string): boolean {
  const counts = /^Unvollständiger Download: (\d+) von (\d+) Bytes empfangen$/.exec(message);
  return counts !== null && Number(counts[1]) < Number(counts[2]);
}

function systemCode(message: string): { noSpace: boolean; gone: boolean } | undefined {
  const windows = WINDOWS_CODE.exec(message);
  if (windows) {
    const code = Number(windows[1]);
    return { noSpace: WINDOWS_NO_SPACE.includes(code), gone: WINDOWS_GONE.includes(code) };
  }
  const linux = LINUX_CODE.exec(message);
  if (linux) {
    const code = Number(linux[1]);
    return { noSpace: LINUX_NO_SPACE.includes(code), gone: LINUX_GONE.includes(code) };
  }
  return undefined;
}

function ownReason(text: string): FailureReason {
  return { text, folderWide: false };
}
