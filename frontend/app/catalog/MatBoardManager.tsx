import { useState } from "react";
import { Input } from "../ui/Input";
import type { MatBoard } from "./catalogRecords";
import type { RowChange } from "./catalogSelection";
import { CustomPill, ManagerDialog } from "./ManagerDialog";
import { Field, TEXT_FIELD, TextField } from "./ManagerFields";
import {
  addWidth,
  MAT_BOARD_MANAGER,
  thicknessFromText,
  type MatBoardForm,
} from "./matBoardForm";
import { MatWidthChips } from "./MatWidthChips";
import { useCatalogManager } from "./useCatalogManager";

function MatBoardRow({ row }: { row: MatBoard }) {
  const widths = row.available_widths.map((width) => `${width}"`).join(", ");
  return (
    <div className="flex min-w-0 items-center gap-3">
      <div
        title={row.color}
        className="h-8 w-8 shrink-0 rounded border border-gray-300"
        style={{ backgroundColor: row.color }}
      />
      <div className="min-w-0">
        <div className="flex items-center gap-2">
          <span className="font-medium">{row.name}</span>
          <CustomPill />
        </div>
        <p className="text-sm text-gray-500">
          {`Thickness: ${(row.thickness_mm / 25.4).toFixed(3)}"`}
        </p>
        <p className="text-sm text-gray-500">{`Widths: ${widths}`}</p>
      </div>
    </div>
  );
}

interface MatBoardFieldsProps {
  form: MatBoardForm;
  updateForm: (patch: Partial<MatBoardForm>) => void;
  widthText: string;
  setWidthText: (text: string) => void;
}

function MatBoardFields({
  form,
  updateForm,
  widthText,
  setWidthText,
}: MatBoardFieldsProps) {
  const add = () => {
    const widths = addWidth(form.available_widths, widthText);
    if (!widths) return;
    updateForm({ available_widths: widths });
    setWidthText("");
  };
  const remove = (width: number) =>
    updateForm({
      available_widths: form.available_widths.filter((w) => w !== width),
    });

  return (
    <div className="grid grid-cols-2 gap-4">
      <TextField
        label="Name *"
        value={form.name}
        placeholder="e.g., Custom White"
        onChange={(name) => updateForm({ name })}
      />
      <Field label="Color *">
        {(id) => (
          <div className="flex gap-2">
            <input
              type="color"
              aria-label="Color picker"
              value={form.color}
              onChange={(event) => updateForm({ color: event.target.value })}
              className="h-10 w-10 shrink-0 cursor-pointer rounded border border-gray-300"
            />
            <input
              id={id}
              type="text"
              value={form.color}
              placeholder="#ffffff"
              onChange={(event) => updateForm({ color: event.target.value })}
              className={TEXT_FIELD}
            />
          </div>
        )}
      </Field>
      <Field label="Thickness (inches) *">
        {(id) => (
          <Input
            id={id}
            value={form.thickness_inches}
            step="0.001"
            min="0.001"
            onChange={(event) =>
              updateForm({
                thickness_inches: thicknessFromText(event.target.value),
              })
            }
          />
        )}
      </Field>
      <div className="col-span-2">
        <span className="mb-1 block text-sm font-medium text-gray-700">
          Available Widths (inches) *
        </span>
        <MatWidthChips
          widths={form.available_widths}
          text={widthText}
          onTextChange={setWidthText}
          onAdd={add}
          onRemove={remove}
        />
      </div>
    </div>
  );
}

interface MatBoardManagerProps {
  isOpen: boolean;
  onClose: () => void;
  onRowChanged?: (change: RowChange<MatBoard>) => void;
}

export function MatBoardManager({
  isOpen,
  onClose,
  onRowChanged,
}: MatBoardManagerProps) {
  const manager = useCatalogManager(MAT_BOARD_MANAGER, isOpen, onRowChanged);
  // Kept through Save, Cancel and Add New: only a width that is added empties it.
  const [widthText, setWidthText] = useState("");
  return (
    <ManagerDialog
      isOpen={isOpen}
      onClose={onClose}
      noun="Mat Board"
      width="700px"
      manager={manager}
      fields={
        <MatBoardFields
          form={manager.form}
          updateForm={manager.updateForm}
          widthText={widthText}
          setWidthText={setWidthText}
        />
      }
      confirmDelete={MAT_BOARD_MANAGER.confirmDelete}
      renderRow={(row) => <MatBoardRow row={row} />}
    />
  );
}
