import type { Broadcast } from "../../api/records";
import { formatDate, formatTime } from "../../format/dateTime";
import { pickImageVersion } from "../../format/imageVersion";
import { originLabel, seriesLabel } from "../../format/labels";
import { useChannel } from "../archive/useChannel";
import { displayText, textPieces } from "./displayText";

interface Props {
  shown: Broadcast;
  playable: boolean;
  onPlay: () => void;
  onShowAll: () => void;
}

export function DetailsHeader({ shown, playable, onPlay, onShowAll }: Props) {
  const channel = useChannel(shown.channelID);
  const facts = [shown.genre?.name, originLabel(shown), seriesLabel(shown)].filter(Boolean).join(", ");
  return (
    <div class="details-header">
      <div class="details-header-channel">
        {channel && <img src={pickImageVersion(channel.logo, 32)?.url} alt={channel.name} />}
      </div>
      <div class="details-header-text">
        <h2>
          {textPieces(displayText(shown.title))}
          {shown.subtitle ? textPieces(`, ${shown.subtitle}`) : null}
        </h2>
        <b>Sendung</b>
        {` vom ${formatDate(shown.startsAt)}`}
        <p>
          {`${formatTime(shown.startsAt)} - ${formatTime(shown.endsAt)}, ${shown.duration} Minuten`}
          <br />
          {textPieces(facts)}
        </p>
        {Array.isArray(shown.roles) && shown.roles.length > 0 && (
          <ul class="details-header-text-roles">
            {shown.roles.map((role, index) => (
              <li key={index}>
                <b>{textPieces(`${displayText(role.role)}:`)}</b> {textPieces(displayText(role.people))}
              </li>
            ))}
          </ul>
        )}
        <div class="details-header-actions">
          {playable && (
            <button type="button" onClick={onPlay}>
              Wiedergabe starten
            </button>
          )}
          <button type="button" onClick={onShowAll}>
            Alle Details anzeigen
          </button>
        </div>
      </div>
    </div>
  );
}
