import { Fragment } from "preact";
import type { DownloadItem } from "../../stores/downloadItem";
import { INFO_SEPARATOR, downloadInfo, downloadInfoParts } from "./infoLine";

// A failed download's reason and its counts do not fit beside each other in a narrow list, and
// neither may be cut: where the line is too narrow, it breaks between its parts, never inside one.
// The text stays that of the single line.
export function DownloadInfo({ download }: { download: DownloadItem }) {
  if (!download.error) return <>{downloadInfo(download)}</>;
  const parts = downloadInfoParts(download);
  const last = parts.length - 1;
  const bullet = INFO_SEPARATOR.trimEnd();
  return (
    <span class="info-parts">
      {parts.map((part, index) => (
        <Fragment key={index}>
          <span class="info-part">{index < last ? part + bullet : part}</span>
          {index < last ? " " : null}
        </Fragment>
      ))}
    </span>
  );
}
