import { Printer } from "lucide-react";
import { cx } from "../ui/classNames";

interface PrintButtonProps {
  hasPhoto: boolean;
  hasPrinter: boolean;
  isPrinting: boolean;
  // Why no print can work now (no printer found), shown as the button's reason.
  unavailable?: string | null;
  onPrintClick: () => void;
}

function printTooltip({
  hasPhoto,
  hasPrinter,
  isPrinting,
  unavailable,
}: Omit<PrintButtonProps, "onPrintClick">) {
  if (!hasPhoto) return "Please select a photo first";
  if (unavailable) return unavailable;
  if (!hasPrinter) return "Please select a printer first";
  if (isPrinting) return "Printing in progress...";
  return "Print the selected photo";
}

export function PrintButton(props: PrintButtonProps) {
  const { hasPhoto, hasPrinter, isPrinting, unavailable, onPrintClick } = props;
  const isDisabled = !hasPhoto || !hasPrinter || isPrinting || !!unavailable;
  return (
    <button
      type="button"
      title={printTooltip(props)}
      disabled={isDisabled}
      onClick={() => onPrintClick()}
      className={cx(
        "flex w-full items-center justify-center gap-2 rounded-lg px-4 py-2.5 text-sm font-medium",
        isDisabled
          ? "cursor-not-allowed bg-gray-200 text-gray-400"
          : "bg-apple-blue text-white shadow-md hover:bg-blue-600",
      )}
    >
      {isPrinting ? (
        <>
          {/* The web view repaints the whole window for each frame of an animation, about
              14 ms on the processor with a photo on the canvas: turned smoothly, the ring kept
              the page thread four-fifths busy through a print. In eight steps a turn it costs
              a seventh of that. */}
          <span
            aria-hidden
            className="h-4 w-4 animate-spin rounded-full border-2 border-white border-t-transparent [animation-timing-function:steps(8)]"
          />
          Printing...
        </>
      ) : (
        <>
          <Printer size={16} />
          Print
        </>
      )}
    </button>
  );
}
