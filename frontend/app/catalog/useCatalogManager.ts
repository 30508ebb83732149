import { useCallback, useEffect, useState } from "react";
import { invoke, type CommandArgs } from "../shell/bridge";
import { announceCatalogChange } from "./catalogChanges";
import type { RowChange } from "./catalogSelection";
import { rejectionText } from "./rejectionText";

export interface StoredRow {
  id: string;
  is_custom: boolean;
}

export interface CatalogKind<Row extends StoredRow, Form> {
  commands: { list: string; create: string; update: string; remove: string };
  emptyForm: () => Form;
  toForm: (row: Row) => Form;
  toRequest: (form: Form) => CommandArgs;
  // The labels of the required fields the form does not fill with a valid value, in form order.
  missingFields: (form: Form) => string[];
  invalidText: string;
  failureLines: { load: string; save: string; remove: string };
  confirmDelete: string;
}

const isRow = (value: unknown): boolean =>
  typeof value === "object" &&
  value !== null &&
  typeof (value as { name?: unknown }).name === "string";

// The state of a catalogue manager: the custom rows stored in the library, the form of the row
// being added or edited, and one busy flag and error banner for every command.
export function useCatalogManager<Row extends StoredRow, Form>(
  kind: CatalogKind<Row, Form>,
  isOpen: boolean,
  onRowChanged: (change: RowChange<Row>) => void = () => {},
) {
  const [rows, setRows] = useState<Row[]>([]);
  const [isBusy, setIsBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [editingId, setEditingId] = useState<string | null>(null);
  const [isAdding, setIsAdding] = useState(false);
  const [form, setForm] = useState<Form>(kind.emptyForm);
  // The fields the last Save found missing; their message goes once they are filled.
  const [missing, setMissing] = useState<string[]>([]);
  const [pendingDelete, setPendingDelete] = useState<Row | null>(null);

  const showMissing = (fields: string[]) => {
    setMissing(fields);
    setError(
      fields.length > 0 ? `${kind.invalidText}: ${fields.join(", ")}` : null,
    );
  };
  const clearError = () => {
    setMissing([]);
    setError(null);
  };

  const load = useCallback(async () => {
    setIsBusy(true);
    setMissing([]);
    setError(null);
    try {
      const reply = await invoke<Row[]>(kind.commands.list);
      setRows(reply.filter((row) => row.is_custom));
    } catch (rejection) {
      setError(rejectionText(rejection));
      console.error(kind.failureLines.load, rejection);
    }
    setIsBusy(false);
  }, [kind]);

  // A field named as missing leaves the message once it is filled.
  useEffect(() => {
    if (missing.length === 0) return;
    const still = kind.missingFields(form);
    const left = missing.filter((field) => still.includes(field));
    if (left.length < missing.length) showMissing(left);
    // Only a change of the form can fill a field.
  }, [form]);

  useEffect(() => {
    if (isOpen) void load();
    else setPendingDelete(null);
  }, [isOpen, load]);

  // Runs one writing command and answers its reply, or undefined when it was refused; on
  // success the list is loaded again. The caller clears busy.
  // A change also reaches the selector grids and the home page's selection at once.
  const write = async (command: string, args: CommandArgs, line: string) => {
    setIsBusy(true);
    clearError();
    let reply: unknown;
    try {
      reply = (await invoke(command, args)) ?? null;
    } catch (rejection) {
      setError(rejectionText(rejection));
      console.error(line, rejection);
      return undefined;
    }
    announceCatalogChange();
    await load();
    return reply;
  };

  const closeForm = () => {
    setForm(kind.emptyForm());
    setEditingId(null);
    setIsAdding(false);
  };

  const create = async (request: CommandArgs) =>
    (await write(kind.commands.create, { request }, kind.failureLines.save)) !==
    undefined;

  // The stored row as the update answered it goes to the owner when it replaced a listed row.
  const update = async (id: string, request: CommandArgs) => {
    const previous = rows.find((row) => row.id === id);
    const saved = await write(
      kind.commands.update,
      { request: { id, ...request } },
      kind.failureLines.save,
    );
    if (saved === undefined) return false;
    if (previous && isRow(saved)) {
      onRowChanged({ kind: "saved", previous, saved: saved as Row });
    }
    return true;
  };

  const save = async () => {
    const fields = kind.missingFields(form);
    if (fields.length > 0) {
      showMissing(fields);
      return;
    }
    const request = kind.toRequest(form);
    const saved =
      editingId === null
        ? await create(request)
        : await update(editingId, request);
    if (saved) closeForm();
    setIsBusy(false);
  };

  // Asked first, in the page's own confirmation.
  const confirmRemove = async () => {
    const row = pendingDelete;
    setPendingDelete(null);
    if (!row) return;
    const reply = await write(
      kind.commands.remove,
      { id: row.id },
      kind.failureLines.remove,
    );
    if (reply !== undefined) onRowChanged({ kind: "deleted", row });
    setIsBusy(false);
  };

  return {
    rows,
    isBusy,
    error,
    editingId,
    isFormOpen: isAdding || editingId !== null,
    form,
    updateForm: (patch: Partial<Form>) =>
      setForm((current) => ({ ...current, ...patch })),
    save,
    pendingDelete,
    remove: (row: Row) => setPendingDelete(row),
    confirmRemove,
    cancelRemove: () => setPendingDelete(null),
    edit: (row: Row) => {
      setForm(kind.toForm(row));
      setEditingId(row.id);
      setIsAdding(false);
    },
    addNew: () => {
      closeForm();
      setIsAdding(true);
    },
    cancel: () => {
      closeForm();
      clearError();
    },
  };
}

export type CatalogManager<Row extends StoredRow, Form> = ReturnType<
  typeof useCatalogManager<Row, Form>
>;
