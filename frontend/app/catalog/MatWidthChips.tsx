import { X } from "lucide-react";
import { Input } from "../ui/Input";

interface MatWidthChipsProps {
  widths: number[];
  text: string;
  onTextChange: (text: string) => void;
  onAdd: () => void;
  onRemove: (width: number) => void;
}

export function MatWidthChips({
  widths,
  text,
  onTextChange,
  onAdd,
  onRemove,
}: MatWidthChipsProps) {
  return (
    <div>
      <div className="mb-2 flex flex-wrap gap-2">
        {widths.map((width, index) => (
          <span
            key={index}
            className="flex items-center gap-1 rounded-full bg-white px-2 py-1 text-sm text-gray-700 shadow-sm"
          >
            {`${width}"`}
            <button
              type="button"
              aria-label={`Remove ${width}"`}
              className="text-gray-400 hover:text-red-500"
              onClick={() => onRemove(width)}
            >
              <X size={14} />
            </button>
          </span>
        ))}
      </div>
      <div className="flex gap-2">
        <Input
          value={text}
          step="0.125"
          min="0.125"
          placeholder="Add width (inches)"
          onChange={(event) => onTextChange(event.target.value)}
          // Enter here adds the width rather than saving the board.
          onKeyDown={(event) => {
            if (event.key !== "Enter") return;
            event.preventDefault();
            onAdd();
          }}
        />
        <button
          type="button"
          onClick={onAdd}
          className="rounded-lg bg-gray-200 px-4 py-2 text-sm font-medium text-gray-700 hover:bg-gray-300"
        >
          Add
        </button>
      </div>
    </div>
  );
}
