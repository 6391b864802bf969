import { ArchiveItemFrame, type ArchiveItemProps } from "./ArchiveItemFrame";
import { scheduledInfo } from "./infoLine";
import { deleteFromArchive } from "./itemActions";
import { useChannel } from "./useChannel";

export function ScheduledArchiveItem(props: ArchiveItemProps) {
  const channel = useChannel(props.item.channelID);
  return (
    <ArchiveItemFrame
      {...props}
      info={scheduledInfo(channel, props.item.startsAt)}
      onDelete={() => void deleteFromArchive(props.item)}
    />
  );
}
