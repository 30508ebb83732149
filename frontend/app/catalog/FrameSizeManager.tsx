import { Input } from "../ui/Input";
import type { FrameSize } from "./catalogRecords";
import type { RowChange } from "./catalogSelection";
import { CustomPill, ManagerDialog } from "./ManagerDialog";
import { Field, numberOr, TextField } from "./ManagerFields";
import { useCatalogManager, type CatalogKind } from "./useCatalogManager";

interface FrameSizeForm {
  name: string;
  width_inches: number;
  height_inches: number;
  description: string;
}

const FRAME_SIZE_MANAGER: CatalogKind<FrameSize, FrameSizeForm> = {
  commands: {
    list: "get_all_frame_sizes",
    create: "create_frame_size",
    update: "update_frame_size",
    remove: "delete_frame_size",
  },
  emptyForm: () => ({
    name: "",
    width_inches: 0,
    height_inches: 0,
    description: "",
  }),
  toForm: (row) => ({
    name: row.name,
    width_inches: row.width_inches,
    height_inches: row.height_inches,
    description: row.description,
  }),
  toRequest: (form) => ({
    name: form.name,
    width_inches: form.width_inches,
    height_inches: form.height_inches,
    description: form.description,
  }),
  missingFields: (form) =>
    [
      !form.name && "Name",
      !(form.width_inches > 0) && "Width (inches)",
      !(form.height_inches > 0) && "Height (inches)",
    ].filter((field): field is string => Boolean(field)),
  invalidText: "Please fill in all required fields with valid values",
  failureLines: {
    load: "Failed to load frame sizes:",
    save: "Failed to save frame size:",
    remove: "Failed to delete frame size:",
  },
  confirmDelete: "Are you sure you want to delete this frame size?",
};

function frameSizeLine(row: FrameSize): string {
  return (
    `${row.width_inches}" × ${row.height_inches}" ` +
    `(${row.width_mm.toFixed(1)}mm × ${row.height_mm.toFixed(1)}mm)`
  );
}

function FrameSizeRow({ row }: { row: FrameSize }) {
  return (
    <div className="min-w-0">
      <div className="flex items-center gap-2">
        <span className="font-medium">{row.name}</span>
        <CustomPill />
      </div>
      <p className="text-sm text-gray-500">{row.description}</p>
      <p className="text-xs text-gray-500">{frameSizeLine(row)}</p>
    </div>
  );
}

interface InchFieldProps {
  label: string;
  value: number;
  placeholder: string;
  onChange: (value: number) => void;
}

// A side in inches: empty while 0, and 0 for text that is no number.
function InchField({ label, value, placeholder, onChange }: InchFieldProps) {
  return (
    <Field label={label}>
      {(id) => (
        <Input
          id={id}
          value={value === 0 ? "" : value}
          step="0.1"
          min="0.1"
          placeholder={placeholder}
          onChange={(event) => onChange(numberOr(event.target.value, 0))}
        />
      )}
    </Field>
  );
}

interface FrameSizeManagerProps {
  isOpen: boolean;
  onClose: () => void;
  onRowChanged?: (change: RowChange<FrameSize>) => void;
}

export function FrameSizeManager({
  isOpen,
  onClose,
  onRowChanged,
}: FrameSizeManagerProps) {
  const manager = useCatalogManager(FRAME_SIZE_MANAGER, isOpen, onRowChanged);
  const { form, updateForm } = manager;
  const fields = (
    <div className="grid grid-cols-2 gap-4">
      <TextField
        label="Name *"
        value={form.name}
        placeholder={'e.g., 12×16"'}
        onChange={(name) => updateForm({ name })}
      />
      <TextField
        label="Description"
        value={form.description}
        placeholder="e.g., Large portrait frame"
        onChange={(description) => updateForm({ description })}
      />
      <InchField
        label="Width (inches) *"
        value={form.width_inches}
        placeholder="12.0"
        onChange={(width_inches) => updateForm({ width_inches })}
      />
      <InchField
        label="Height (inches) *"
        value={form.height_inches}
        placeholder="16.0"
        onChange={(height_inches) => updateForm({ height_inches })}
      />
    </div>
  );
  return (
    <ManagerDialog
      isOpen={isOpen}
      onClose={onClose}
      noun="Frame Size"
      width="600px"
      manager={manager}
      fields={fields}
      confirmDelete={FRAME_SIZE_MANAGER.confirmDelete}
      renderRow={(row) => <FrameSizeRow row={row} />}
    />
  );
}
