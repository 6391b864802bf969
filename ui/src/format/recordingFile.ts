import type { Broadcast, RecordingFile } from "../api/records";
import { qualityRank } from "./qualities";

// The best file that does not exceed the preferred quality; the sort is stable, so among equal
// codes the service's order decides.
export function pickFile(broadcast: Broadcast, preferred: string): RecordingFile | undefined {
  const limit = qualityRank(preferred);
  return [...broadcast.files]
    .sort((a, b) => qualityRank(b.quality) - qualityRank(a.quality))
    .find((file) => qualityRank(file.quality) <= limit);
}

// The service lists a quality before its file is ready; once every announced quality has a file,
// the recording is complete.
export function isReadyForAutoDownload(broadcast: Broadcast): boolean {
  return broadcast.recorded && broadcast.qualities.length === broadcast.files.length;
}
