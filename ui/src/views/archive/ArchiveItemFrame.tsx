import type { ComponentChildren } from "preact";
import type { Broadcast } from "../../api/records";
import { ownClick } from "./itemActions";

export interface ArchiveItemProps {
  item: Broadcast;
  selected: boolean;
  onClick: () => void;
}

interface FrameProps extends ArchiveItemProps {
  info: ComponentChildren;
  onDelete: () => void;
  children?: ComponentChildren;
}

export function ArchiveItemFrame({ item, selected, onClick, info, onDelete, children }: FrameProps) {
  return (
    <li class="archive-item" data-selected={selected ? "true" : undefined} onClick={onClick}>
      <span>
        <b>{item.title}</b>
        {item.subtitle ? `, ${item.subtitle}` : null}
      </span>
      <button
        type="button"
        class="material-icons delete"
        title="Aus dem Langzeit-Archiv löschen"
        onClick={ownClick(onDelete)}
      >
        delete
      </button>
      <br />
      <small>{info}</small>
      {children}
    </li>
  );
}
