import { useId } from "react";
import { Input } from "../ui/Input";
import { Select } from "../ui/Select";
import { CUSTOM_PAPER, PAPER_SIZES } from "./paperSizes";
import type { PaperSide } from "./usePaperSelection";

interface PaperSizeSectionProps {
  selectedPaperName: string;
  customWidthText: string;
  customHeightText: string;
  onChoosePaper: (name: string) => void;
  onTypeCustomSide: (side: PaperSide, text: string) => void;
}

const PAPER_OPTIONS = PAPER_SIZES.map((size) => ({
  value: size.name,
  label: size.name,
  description: size.description,
}));

interface CustomSideFieldProps {
  label: string;
  placeholder: string;
  text: string;
  onType: (text: string) => void;
}

function CustomSideField({
  label,
  placeholder,
  text,
  onType,
}: CustomSideFieldProps) {
  const id = useId();
  return (
    <div className="max-w-[100px]">
      <label htmlFor={id} className="mb-1 block text-xs text-apple-secondary">
        {label}
      </label>
      {/* A text field: a number field reads "12." as empty while the decimal is being typed. */}
      <Input
        id={id}
        type="text"
        inputMode="decimal"
        value={text}
        onChange={(event) => onType(event.target.value)}
        placeholder={placeholder}
        min="50"
        max="1000"
        step="1"
      />
    </div>
  );
}

export function PaperSizeSection({
  selectedPaperName,
  customWidthText,
  customHeightText,
  onChoosePaper,
  onTypeCustomSide,
}: PaperSizeSectionProps) {
  return (
    <>
      <Select
        options={PAPER_OPTIONS}
        value={selectedPaperName}
        onChange={onChoosePaper}
        placeholder="Select Paper Size"
        height="auto"
        className="py-1.5"
      />
      {selectedPaperName === CUSTOM_PAPER && (
        <div className="mt-2 flex gap-2">
          <CustomSideField
            label="Width (mm)"
            placeholder="Enter width"
            text={customWidthText}
            onType={(text) => onTypeCustomSide("width", text)}
          />
          <CustomSideField
            label="Height (mm)"
            placeholder="Enter height"
            text={customHeightText}
            onType={(text) => onTypeCustomSide("height", text)}
          />
        </div>
      )}
    </>
  );
}
