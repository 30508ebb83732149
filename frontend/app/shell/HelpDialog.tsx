import {
  Dialog,
  DialogBody,
  DialogDescription,
  DialogHeader,
  DialogTitle,
} from "../ui/Dialog";
import { DialogContent } from "../ui/DialogContent";
import { GuideSection, KeyCap, type GuideEntry } from "./GuideSection";
import {
  Aperture,
  Crop,
  MousePointer2,
  Printer,
  Ratio,
  RotateCcw,
  SunMedium,
  WandSparkles,
  ZoomIn,
} from "lucide-react";

interface HelpDialogProps {
  isOpen: boolean;
  onClose: () => void;
}

// The guide's card stays white under either colour scheme, so its texts keep their light-scheme
// colours to stay readable.
const NAVIGATION: GuideEntry[] = [
  {
    icon: Aperture,
    name: "Library",
    text: "Import and manage your photos. Click to select a photo for editing.",
  },
  {
    icon: Ratio,
    name: "Preview",
    text: "Set frame size and mat board options for your photo.",
  },
  {
    icon: Printer,
    name: "Print",
    text: "Configure printer settings, paper size, and print your photo.",
  },
];

const CANVAS: GuideEntry[] = [
  {
    icon: MousePointer2,
    name: "Pan",
    text: "Click and drag the photo to move it within the frame.",
  },
  {
    icon: ZoomIn,
    name: "Zoom",
    text: "Choose Fit, 100%, 150% or 200% in the toolbar's zoom list.",
  },
  {
    icon: Crop,
    name: "Crop & Rotate",
    text: "Draw a crop area, pick a print shape, and turn the photo up to 180° either way.",
  },
  {
    icon: RotateCcw,
    name: "Reset",
    text: "Return the photo to its original state and clear every edit.",
  },
];

const ADJUSTMENTS: GuideEntry[] = [
  {
    icon: SunMedium,
    iconClass: "text-amber-500",
    name: "Brightness / Contrast / Saturation",
    text: "Press Adjustments in the toolbar and use its sliders to fine-tune image appearance.",
  },
  {
    icon: WandSparkles,
    iconClass: "text-purple-500",
    name: "Auto Enhance",
    text: "One-click automatic enhancement for optimal print quality; Restore undoes it.",
  },
];

function Workflow() {
  return (
    <ol className="space-y-1 pl-8 text-sm text-gray-600">
      <li>
        1. Import photos using the <strong>Library</strong> panel
      </li>
      <li>
        2. Select frame size and mat board in <strong>Preview</strong> panel
      </li>
      <li>3. Adjust image position, zoom, and enhancements on the canvas</li>
      <li>
        4. Go to <strong>Print</strong> panel, select printer and paper settings
      </li>
      <li>
        5. Click <strong>Print</strong> button to send to printer
      </li>
    </ol>
  );
}

function ProTips() {
  return (
    <div className="rounded-lg bg-blue-50 p-4">
      <h4 className="mb-2 font-medium text-blue-900">💡 Pro Tips</h4>
      <ul className="space-y-1 text-sm text-blue-800">
        <li>
          • Drag photos from your file manager onto the window to add them
        </li>
        <li>
          • Use the phone button in the Library panel to send photos from your
          phone
        </li>
        <li>
          • Press <KeyCap>Esc</KeyCap> to close this guide
        </li>
      </ul>
    </div>
  );
}

export function HelpDialog({ isOpen, onClose }: HelpDialogProps) {
  return (
    <Dialog open={isOpen} onOpenChange={() => onClose()}>
      <DialogContent width={680} autoHeight draggable onClose={onClose}>
        <DialogHeader>
          <DialogTitle>Quick Start Guide</DialogTitle>
          <DialogDescription>
            Learn how to use Velmora effectively
          </DialogDescription>
        </DialogHeader>
        <DialogBody className="space-y-6 px-6 pb-6">
          <GuideSection
            number={1}
            title="Navigation Panels"
            entries={NAVIGATION}
            iconClass="text-apple-blue"
          />
          <GuideSection
            number={2}
            title="Canvas Controls"
            entries={CANVAS}
            iconClass="text-gray-500"
          />
          <GuideSection
            number={3}
            title="Image Adjustments"
            entries={ADJUSTMENTS}
          />
          <GuideSection number={4} title="Printing Workflow">
            <Workflow />
          </GuideSection>
          <ProTips />
        </DialogBody>
      </DialogContent>
    </Dialog>
  );
}
