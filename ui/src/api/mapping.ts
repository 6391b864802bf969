import type { Broadcast, Channel, Genre, Image, ImageVersion, RecordingFile, Role } from "./records";

// The service's objects as they arrive: nothing here is checked beyond what the records need.
interface ServiceImage {
  id?: number | null;
  description?: string | null;
  fallback?: unknown;
  versions?: ImageVersion[] | null;
}

interface ServiceBroadcast {
  id: number;
  title: string;
  subtitle?: string | null;
  starts_at: string;
  ends_at: string;
  recorded?: unknown;
  files?: RecordingFile[] | null;
  image?: ServiceImage | null;
  description?: string | null;
  channel_id?: number | null;
  duration?: number | null;
  roles?: Role[] | null;
  genre?: Genre | null;
  series_season?: number | null;
  series_number?: number | null;
  country?: string | null;
  production_year?: number | null;
  qualities?: unknown[] | null;
}

interface ServiceChannel {
  id: number;
  name: string;
  recordable?: unknown;
  logo?: ServiceImage | null;
  logo_inverted?: ServiceImage | null;
  logoInverted?: ServiceImage | null;
}

export function toBroadcast(value: unknown): Broadcast {
  const raw = serviceObject<ServiceBroadcast>(value, "Sendung");
  return {
    id: raw.id,
    title: raw.title,
    subtitle: raw.subtitle ?? null,
    startsAt: raw.starts_at,
    endsAt: raw.ends_at,
    recorded: Boolean(raw.recorded),
    files: listOrEmpty(raw.files),
    image: toImage(raw.image),
    description: raw.description ?? null,
    channelID: raw.channel_id ?? null,
    duration: raw.duration ?? 0,
    roles: raw.roles ?? null,
    genre: raw.genre ?? null,
    seriesSeason: raw.series_season ?? null,
    seriesNumber: raw.series_number ?? null,
    country: raw.country ?? null,
    productionYear: raw.production_year ?? null,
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

// A picture that is present but not a record gets the default picture, as a missing one does.
export function toImage(value: unknown): Image {
  if (value != null && !isServiceObject(value)) {
    console.warn("Bild der Antwort des Dienstes ist kein Objekt, es gilt das Standardbild:", value);
  }
  const raw: ServiceImage = isServiceObject(value) ? (value as ServiceImage) : {};
  return {
    id: raw.id ?? null,
    description: raw.description ?? null,
    fallback: Boolean(raw.fallback),
    versions: listOrEmpty(raw.versions),
  };
}

export function toChannel(value: unknown): Channel {
  const raw = serviceObject<ServiceChannel>(value, "Sender");
  return {
    id: raw.id,
    name: raw.name,
    recordable: Boolean(raw.recordable),
    logo: toImage(raw.logo),
    logoInverted: toImage(raw.logo_inverted || raw.logoInverted),
  };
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
