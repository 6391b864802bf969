import { useState } from "preact/hooks";
import type { Broadcast } from "../../api/records";
import { downloadFile, ownClick } from "./itemActions";
import { useElementWidth } from "./useElementWidth";

// Below this width the hint would be cut off mid-word.
const HINT_MIN_WIDTH = 190;

// The quality under the pointer, and the last one, which stays in the hint while it fades out. A
// list row shows another record after a keystroke in the search, and the hint belongs to the
// record it was shown for.
interface Hover {
  id: number;
  current?: string;
  last: string;
}

export function QualityButtons({ item }: { item: Broadcast }) {
  const [hover, setHover] = useState<Hover>();
  const [labelRef, labelWidth] = useElementWidth<HTMLDivElement>();
  const own = hover?.id === item.id ? hover : undefined;
  const hovered = own?.current;
  const hint = hovered ?? own?.last;
  return (
    <div class="archive-item-buttons-row">
      <ul class="archive-item-buttons">
        {item.files.map((file, index) => (
          <li
            key={index}
            title={file.quality_description}
            onClick={ownClick(() => downloadFile(item, file))}
            onMouseEnter={() => setHover({ id: item.id, current: file.quality, last: file.quality })}
            onMouseLeave={() => setHover((previous) => previous && { ...previous, current: undefined })}
          >
            {file.quality.toUpperCase()}
          </li>
        ))}
      </ul>
      <div class="archive-item-buttons-label" ref={labelRef}>
        {hint !== undefined && (
          <span class={hovered !== undefined && labelWidth >= HINT_MIN_WIDTH ? "visible" : undefined}>
            {`Download in ${hint.toUpperCase()}-Qualität`}
          </span>
        )}
      </div>
    </div>
  );
}
