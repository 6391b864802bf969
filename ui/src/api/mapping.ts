import { nextTask } from "../shell/nextTask";
import type { Broadcast, Channel, Genre, Image, ImageVersion, RecordingFile, Role } from "./records";

// The service's objects as they arrive. Numbers and flags are read by their JSON type: a text
// "1006" or "false" would pass through the page and fail later, at the back end or in the wrong
// group. Texts and nested structures are taken as sent.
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
    id: identifier(raw.id, "id"),
    title: raw.title,
    subtitle: raw.subtitle ?? null,
    startsAt: raw.starts_at,
    endsAt: raw.ends_at,
    recorded: flag(raw.recorded, "recorded"),
    files: recordingFiles(raw.files),
    image: toImage(raw.image),
    description: raw.description ?? null,
    channelID: optionalNumber(raw.channel_id, "channel_id", Number.isSafeInteger),
    duration: optionalNumber(raw.duration, "duration") ?? 0,
    roles: raw.roles ?? null,
    genre: raw.genre ?? null,
    seriesSeason: optionalNumber(raw.series_season, "series_season"),
    seriesNumber: optionalNumber(raw.series_number, "series_number"),
    country: raw.country ?? null,
    productionYear: optionalNumber(raw.production_year, "production_year"),
    qualities: listOrEmpty(raw.qualities),
  };
}

// One odd record must not cost the user the whole list, so entries that are not records are left
// out, and said so in the console.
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

// A picture that is present but cannot be read gets the default picture, as a missing one does.
export function toImage(value: unknown): Image {
  if (value == null) return readImage({});
  try {
    return readImage(serviceObject<ServiceImage>(value, "Bild"));
  } catch (error) {
    console.warn("Bild der Antwort des Dienstes nicht lesbar, es gilt das Standardbild:", error, value);
    return readImage({});
  }
}

function readImage(raw: ServiceImage): Image {
  return {
    id: optionalNumber(raw.id, "id"),
    description: raw.description ?? null,
    fallback: flag(raw.fallback, "fallback"),
    versions: listOrEmpty(raw.versions),
  };
}

export function toChannel(value: unknown): Channel {
  const raw = serviceObject<ServiceChannel>(value, "Sender");
  return {
    id: identifier(raw.id, "id"),
    name: raw.name,
    recordable: flag(raw.recordable, "recordable"),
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

// A broadcast's id names its download at the back end, which takes only unsigned integers; a
// channel's id is matched against the broadcasts' numeric channel_id.
function identifier(value: unknown, key: string): number {
  if (typeof value === "number" && Number.isSafeInteger(value) && value >= 0) return value;
  throw unreadable(key, value);
}

function optionalNumber(
  value: unknown,
  key: string,
  accepts: (value: number) => boolean = Number.isFinite,
): number | null {
  if (value == null) return null;
  if (typeof value === "number" && accepts(value)) return value;
  throw unreadable(key, value);
}

// The service leaves a flag out, or sends null, 0 or "" for no; any other value but true is not
// a yes the page can rely on.
function flag(value: unknown, key: string): boolean {
  if (value === true) return true;
  if (value == null || value === false || value === 0 || value === "") return false;
  throw unreadable(key, value);
}

function unreadable(key: string, value: unknown): TypeError {
  return new TypeError(`${key} ist nicht lesbar: ${JSON.stringify(value)}`);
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
