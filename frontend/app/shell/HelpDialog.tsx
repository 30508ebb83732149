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
    text: "Click and drag to move the image within the frame.",
  },
  {
    icon: ZoomIn,
    name: "Zoom",
    text: "Use mouse scroll or zoom slider to adjust image scale.",
  },
  {
    icon: RotateCcw,
    name: "Rotate",
    text: "Rotate image by 90° increments using the rotation button.",
  },
  {
    icon: Crop,
    name: "Crop",
    text: "Enable crop mode to select and apply a custom crop area.",
  },
];

const ADJUSTMENTS: GuideEntry[] = [
  {
    icon: SunMedium,
    iconClass: "text-amber-500",
    name: "Brightness / Contrast / Saturation",
    text: "Use sliders in the toolbar to fine-tune image appearance.",
  },
  {
    icon: WandSparkles,
    iconClass: "text-purple-500",
    name: "Auto Enhance",
    text: "One-click automatic enhancement for optimal print quality.",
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
          • Use keyboard shortcut <KeyCap>R</KeyCap> to reset image adjustments
        </li>
        <li>• Double-click on canvas to fit image to frame</li>
        <li>
          • Hold <KeyCap>Shift</KeyCap> while zooming for finer control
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
