// Fixed when the page is built; the program's build passes its own settings in.
export const serviceOrigin: string = import.meta.env.VITE_SERVICE_ORIGIN || "https://www.movra.de";
export const serviceApiKey: string = import.meta.env.VITE_SERVICE_API_KEY || "MovraDownloaderClientKey";

// Sent until the real version and platform are known, and whenever finding them out fails.
export const DEFAULT_USER_AGENT = "MOVRADownloader/2.0.0";
