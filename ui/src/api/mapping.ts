import { nextTask } from "../shell/nextTask";
import type { Broadcast, Channel, Genre, Image, ImageVersion, RecordingFile, Role } from "./records";

// The service's objects as they arrive. Its numbers sometimes come as numeric text and its flags
// as 1 or "false", so neither is trusted to carry its JSON type. Texts and nested structures are
// taken as sent.
interface ServiceImage {
  id?: unknown;
  description?: string | null;
  fallback?: unknown;
  versions?: ImageVersion[] | null;
}

interface ServiceBroadcast {
  id: unknown;
  title: string;
  subtitle?: string | null;
  starts_at: string;
  ends_at: string;
  recorded?: unknown;
  files?: unknown[] | null;
  image?: ServiceImage | null;
  description?: string | null;
  channel_id?: unknown;
  duration?: unknown;
  roles?: Role[] | null;
  genre?: Genre | null;
  series_season?: unknown;
  series_number?: unknown;
  country?: string | null;
  production_year?: unknown;
  qualities?: unknown[] | null;
}

interface ServiceChannel {
  id: unknown;
  name: string;
  recordable?: unknown;
  logo?: ServiceImage | null;
  logo_inverted?: ServiceImage | null;
  logoInverted?: ServiceImage | null;
}

export function toBroadcast(value: unknown): Broadcast {
  const raw = serviceObject<ServiceBroadcast>(value, "Sendung");
  return {
    id: identifier(raw.id),
    title: raw.title,
    subtitle: raw.subtitle ?? null,
    startsAt: raw.starts_at,
    endsAt: raw.ends_at,
    recorded: flag(raw.recorded),
    files: recordingFiles(raw.files),
    image: toImage(raw.image),
    description: raw.description ?? null,
    channelID: integerOrNull(raw.channel_id),
    duration: numberOrNull(raw.duration) ?? 0,
    roles: raw.roles ?? null,
    genre: raw.genre ?? null,
    seriesSeason: numberOrNull(raw.series_season),
    seriesNumber: numberOrNull(raw.series_number),
    country: raw.country ?? null,
    productionYear: numberOrNull(raw.production_year),
    qualities: listOrEmpty(raw.qualities),
  };
}

// One odd record must not cost the user the whole list. Only an entry that is no object or has no
// usable id is left out, and said so in the console.
export function toRecords<T>(list: readonly unknown[], toRecord: (value: unknown) => T): T[] {
  const records: T[] = [];
  for (const value of list) {
    try {
      records.push(toRecord(value));
    } catch (error) {
      console.warn("Eintrag der Antwort des Dienstes übersprungen:", error, value);
    }
  }
  return records;
}

// The same for a long list, some hundreds of records per task, so that input is handled between
// them.
export async function toRecordsInSlices<T>(
  list: readonly unknown[],
  toRecord: (value: unknown) => T,
  perTask = 500,
): Promise<T[]> {
  const records: T[] = [];
  for (let start = 0; start < list.length; start += perTask) {
    if (start > 0) await nextTask();
    records.push(...toRecords(list.slice(start, start + perTask), toRecord));
  }
  return records;
}

// A picture that is present but no object gets the default picture, as a missing one does.
export function toImage(value: unknown): Image {
  if (value == null) return readImage({});
  if (!isServiceObject(value)) {
    console.warn("Bild der Antwort des Dienstes nicht lesbar, es gilt das Standardbild:", value);
    return readImage({});
  }
  return readImage(value as ServiceImage);
}

function readImage(raw: ServiceImage): Image {
  return {
    id: numberOrNull(raw.id),
    description: raw.description ?? null,
    fallback: flag(raw.fallback),
    versions: listOrEmpty(raw.versions),
  };
}

export function toChannel(value: unknown): Channel {
  const raw = serviceObject<ServiceChannel>(value, "Sender");
  return {
    id: identifier(raw.id),
    name: raw.name,
    recordable: flag(raw.recordable),
    logo: toImage(raw.logo),
    logoInverted: toImage(raw.logo_inverted || raw.logoInverted),
  };
}

// A file the page cannot name or fetch gets no button; the recording's other files stay usable.
function recordingFiles(value: unknown[] | null | undefined): RecordingFile[] {
  return listOrEmpty(value).filter((file): file is RecordingFile => {
    const readable = isServiceObject(file) && hasText(file, "file") && hasText(file, "quality");
    if (!readable) console.warn("Datei der Antwort des Dienstes übersprungen:", file);
    return readable;
  });
}

function hasText(value: object, key: string): boolean {
  return typeof (value as Record<string, unknown>)[key] === "string";
}

// The service's rule for every flag: absent, null, false, 0 and "" are no, anything else is yes.
function flag(value: unknown): boolean {
  return !(value == null || value === false || value === 0 || value === "");
}

// A broadcast's id names its download at the back end, which takes only unsigned integers; a
// channel's id is matched against the broadcasts' channel_id. Without one the entry is useless.
function identifier(value: unknown): number {
  const id = integerOrNull(value);
  if (id === null || id < 0) throw new TypeError(`id ist nicht lesbar: ${JSON.stringify(value)}`);
  return id;
}

function integerOrNull(value: unknown): number | null {
  const number = numberOrNull(value);
  return number !== null && Number.isSafeInteger(number) ? number : null;
}

const DECIMAL_NUMBER = /^\s*-?\d+(\.\d+)?\s*$/;

// A number that cannot be read counts as absent, so the field takes its default.
function numberOrNull(value: unknown): number | null {
  if (typeof value === "number") return Number.isFinite(value) ? value : null;
  if (typeof value === "string" && DECIMAL_NUMBER.test(value)) return Number(value);
  return null;
}

function serviceObject<T>(value: unknown, what: string): T {
  if (!isServiceObject(value)) throw new TypeError(`${what}: kein Objekt in der Antwort des Dienstes`);
  return value as T;
}

function isServiceObject(value: unknown): value is object {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// A list that the service leaves out, or sends as anything but a list, counts as empty.
function listOrEmpty<T>(value: T[] | null | undefined): T[] {
  return Array.isArray(value) ? [...value] : [];
}
