import { useEffect, useState } from "react";
import { readCustomSide, readMillimetres } from "./customPaperText";
import {
  CUSTOM_PAPER,
  PAPER_SIZES,
  findPaperSize,
  orientSides,
} from "./paperSizes";
import type { PrintSettings } from "./printSettings";
import type { OnSettingsChange } from "./settingsChange";

export type PaperSide = "width" | "height";

interface PaperChoice {
  name: string;
  customTexts?: [string, string];
}

// The list's choice for the record's paper: its name, else Custom with the sides as typed.
function paperChoiceOf(width: number, height: number): PaperChoice {
  const found = findPaperSize(width, height);
  if (found) return { name: found.name };
  if (width !== 0 && height !== 0) {
    return { name: CUSTOM_PAPER, customTexts: [String(width), String(height)] };
  }
  return { name: "" };
}

const keptText = (current: string, written: string) =>
  readMillimetres(current) === Number(written) ? current : written;

// The paper list and the two custom fields, kept in line with the record's paper sides.
export function usePaperSelection(
  settings: PrintSettings,
  onSettingsChange: OnSettingsChange,
) {
  const { paper_width_mm: width, paper_height_mm: height } = settings;
  const [initial] = useState(() => paperChoiceOf(width, height));
  const [selectedPaperName, setSelectedPaperName] = useState(initial.name);
  const [customWidthText, setCustomWidthText] = useState(
    initial.customTexts?.[0] ?? "",
  );
  const [customHeightText, setCustomHeightText] = useState(
    initial.customTexts?.[1] ?? "",
  );

  useEffect(() => {
    const choice = paperChoiceOf(width, height);
    setSelectedPaperName(choice.name);
    // A field that already reads as its side keeps its text, so a point typed on the way to a
    // decimal ("215." after "215.9") is not taken away.
    const [widthText, heightText] = choice.customTexts ?? [];
    if (widthText !== undefined && heightText !== undefined) {
      setCustomWidthText((text) => keptText(text, widthText));
      setCustomHeightText((text) => keptText(text, heightText));
    }
  }, [width, height]);

  const writePaper = (paperWidth: number, paperHeight: number) =>
    onSettingsChange({
      ...settings,
      paper_width_mm: paperWidth,
      paper_height_mm: paperHeight,
    });

  const chooseCustom = () => {
    const w = readMillimetres(customWidthText) || width || 0;
    const h = readMillimetres(customHeightText) || height || 0;
    if (customWidthText === "" && customHeightText === "") {
      setCustomWidthText(String(w));
      setCustomHeightText(String(h));
    }
    writePaper(w, h);
  };

  const choosePaper = (name: string) => {
    setSelectedPaperName(name);
    if (name === CUSTOM_PAPER) return chooseCustom();
    const size = PAPER_SIZES.find((row) => row.name === name);
    if (!size) return;
    onSettingsChange({
      ...settings,
      ...orientSides(size.width_mm, size.height_mm, settings.orientation),
    });
  };

  // An emptied side writes nothing, so Custom and its fields stay shown for the next digit.
  const typeCustomSide = (side: PaperSide, text: string) => {
    const edit = readCustomSide(text);
    if (edit.kind === "refused") return;
    const setText = side === "width" ? setCustomWidthText : setCustomHeightText;
    setText(edit.kind === "empty" ? "" : edit.text);
    if (edit.kind === "empty" || selectedPaperName !== CUSTOM_PAPER) return;
    // A side whose field is empty keeps the record's value.
    const heightMm = readMillimetres(customHeightText) || height;
    const widthMm = readMillimetres(customWidthText) || width;
    if (side === "width") writePaper(edit.mm, heightMm);
    else writePaper(widthMm, edit.mm);
  };

  return {
    selectedPaperName,
    customWidthText,
    customHeightText,
    choosePaper,
    typeCustomSide,
  };
}
