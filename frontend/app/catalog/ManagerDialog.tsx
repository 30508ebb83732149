import { Pencil, Plus, Save, Trash2, X } from "lucide-react";
import { useEffect, useRef, type ReactNode } from "react";
import { cx } from "../ui/classNames";
import { ConfirmDialog } from "../ui/ConfirmDialog";
import { Dialog, DialogBody, DialogHeader, DialogTitle } from "../ui/Dialog";
import { DialogContent } from "../ui/DialogContent";
import type { CatalogManager, StoredRow } from "./useCatalogManager";

interface ManagerDialogProps<Row extends StoredRow, Form> {
  isOpen: boolean;
  onClose: () => void;
  noun: string;
  width: string;
  manager: CatalogManager<Row, Form>;
  fields: ReactNode;
  renderRow: (row: Row) => ReactNode;
  confirmDelete: string;
}

const ACTION =
  "flex items-center gap-2 rounded-lg px-4 py-2 text-sm font-medium disabled:opacity-50";
const ROW_BUTTON = "rounded p-2 text-gray-500 hover:bg-gray-100";

export function CustomPill() {
  return (
    <span className="rounded-full bg-blue-100 px-2 py-0.5 text-xs text-blue-700">
      Custom
    </span>
  );
}

// The form takes the focus in its first field when it opens and for each row edited; Enter in a
// field saves it. The browser's own checks stay out: the number fields' step and minimum only
// guide their buttons, and the manager names what is missing itself.
function FormPanel<Row extends StoredRow, Form>({
  noun,
  manager,
  fields,
}: Pick<ManagerDialogProps<Row, Form>, "noun" | "manager" | "fields">) {
  const { isBusy, editingId } = manager;
  const panel = useRef<HTMLFormElement>(null);
  useEffect(() => {
    panel.current?.querySelector<HTMLInputElement>("input")?.focus();
  }, [editingId]);
  return (
    <form
      ref={panel}
      noValidate
      className="mb-6 rounded-lg bg-gray-50 p-4"
      onSubmit={(event) => {
        event.preventDefault();
        if (!isBusy) void manager.save();
      }}
    >
      <h4 className="mb-4 font-medium">
        {editingId !== null ? `Edit ${noun}` : `Add New ${noun}`}
      </h4>
      {fields}
      <div className="mt-4 flex gap-2">
        <button
          type="submit"
          disabled={isBusy}
          className={cx(ACTION, "bg-apple-blue text-white")}
        >
          <Save size={16} />
          {isBusy ? "Saving..." : "Save"}
        </button>
        <button
          type="button"
          disabled={isBusy}
          onClick={manager.cancel}
          className={cx(ACTION, "bg-gray-200 text-gray-700")}
        >
          <X size={16} />
          Cancel
        </button>
      </div>
    </form>
  );
}

function RowList<Row extends StoredRow, Form>({
  manager,
  renderRow,
}: Pick<ManagerDialogProps<Row, Form>, "manager" | "renderRow">) {
  const { rows } = manager;
  if (manager.isBusy && rows.length === 0) {
    return <p className="text-sm text-gray-500">Loading...</p>;
  }
  return (
    <div className="flex max-h-96 flex-col gap-2 overflow-y-auto">
      {rows.map((row) => (
        <div
          key={row.id}
          className="flex items-center justify-between gap-3 rounded-lg border border-gray-200 p-3"
        >
          {renderRow(row)}
          <div className="flex shrink-0 gap-1">
            <button
              type="button"
              title="Edit"
              className={ROW_BUTTON}
              onClick={() => manager.edit(row)}
            >
              <Pencil size={16} />
            </button>
            <button
              type="button"
              title="Delete"
              className={ROW_BUTTON}
              onClick={() => manager.remove(row)}
            >
              <Trash2 size={16} />
            </button>
          </div>
        </div>
      ))}
    </div>
  );
}

// The chrome the two catalogue managers share: banner, form panel or add button, and the list.
export function ManagerDialog<Row extends StoredRow, Form>(
  props: ManagerDialogProps<Row, Form>,
) {
  const { isOpen, onClose, noun, manager } = props;
  return (
    <Dialog open={isOpen} onOpenChange={(open) => !open && onClose()}>
      <DialogContent
        width={props.width}
        autoHeight
        draggable
        onClose={onClose}
        className="max-h-[80vh]"
      >
        <DialogHeader>
          <DialogTitle>{`${noun} Manager`}</DialogTitle>
        </DialogHeader>
        <DialogBody className="p-2.5">
          {manager.error && (
            <div className="mb-4 rounded-lg border border-red-200 bg-red-50 p-3 text-sm text-red-700">
              {manager.error}
            </div>
          )}
          {manager.isFormOpen ? (
            <FormPanel noun={noun} manager={manager} fields={props.fields} />
          ) : (
            <div className="mb-6 flex justify-center">
              <button
                type="button"
                onClick={manager.addNew}
                className={cx(
                  ACTION,
                  "border border-gray-300 bg-white text-gray-700 hover:bg-gray-50",
                )}
              >
                <Plus size={16} />
                {`Add New ${noun}`}
              </button>
            </div>
          )}
          <RowList manager={manager} renderRow={props.renderRow} />
        </DialogBody>
      </DialogContent>
      <ConfirmDialog
        isOpen={manager.pendingDelete !== null}
        title={`Delete ${noun}`}
        message={props.confirmDelete}
        confirmText="Delete"
        cancelText="Cancel"
        type="danger"
        onConfirm={() => void manager.confirmRemove()}
        onCancel={manager.cancelRemove}
      />
    </Dialog>
  );
}
