// The page's records of the service data. Nested structures keep the service's key names.

export interface RecordingFile {
  file: string;
  quality: string;
  quality_description: string;
}

export interface Role {
  role: string;
  people: string;
}

export interface Genre {
  name: string;
}

export interface ImageVersion {
  width: number;
  url: string;
}

export interface Image {
  id: number | null;
  description: string | null;
  fallback: boolean;
  versions: ImageVersion[];
}

export interface Broadcast {
  id: number;
  title: string;
  subtitle: string | null;
  startsAt: string;
  endsAt: string;
  recorded: boolean;
  files: RecordingFile[];
  image: Image;
  description: string | null;
  channelID: number | null;
  duration: number;
  roles: Role[] | null;
  genre: Genre | null;
  seriesSeason: number | null;
  seriesNumber: number | null;
  country: string | null;
  productionYear: number | null;
  qualities: unknown[];
}

export interface Channel {
  id: number;
  name: string;
  recordable: boolean;
  logo: Image;
  logoInverted: Image;
}

export interface User {
  firstName: string;
  lastName: string;
  email: string;
}
