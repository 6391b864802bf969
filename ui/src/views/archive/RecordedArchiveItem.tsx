import { downloadHistoryStore } from "../../stores/downloadHistory";
import { downloadsStore } from "../../stores/downloads";
import { formatDateTime } from "../../format/dateTime";
import { useStore } from "../shared/useStore";
import { ArchiveItemFrame, type ArchiveItemProps } from "./ArchiveItemFrame";
import { DownloadDisplay } from "./DownloadDisplay";
import { DownloadInfo } from "./DownloadInfo";
import { QualityButtons } from "./QualityButtons";
import { INFO_SEPARATOR, recordedInfo } from "./infoLine";
import { deleteFromArchive } from "./itemActions";
import { useChannel } from "./useChannel";

export function RecordedArchiveItem(props: ArchiveItemProps) {
  const { item } = props;
  const download = useStore(downloadsStore, (state) => state.items.find((entry) => entry.id === item.id));
  const downloaded = useStore(downloadHistoryStore, (state) =>
    state.entries.find((entry) => entry.id === item.id),
  );
  const channel = useChannel(item.channelID);
  const info = download ? (
    <DownloadInfo download={download} />
  ) : (
    <>
      {downloaded && (
        <>
          <b>Heruntergeladen</b>
          {` am ${formatDateTime(downloaded.date)}${INFO_SEPARATOR}`}
        </>
      )}
      {recordedInfo(channel, item.startsAt)}
    </>
  );
  return (
    <ArchiveItemFrame {...props} info={info} onDelete={() => void deleteFromArchive(item, download)}>
      {download ? (
        <DownloadDisplay download={download} />
      ) : (
        item.files.length > 0 && <QualityButtons item={item} />
      )}
    </ArchiveItemFrame>
  );
}
