import {
  fireEvent,
  render,
  screen,
  waitFor,
  within,
} from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FrameSize } from "./catalogRecords";
import { FrameSizeManager } from "./FrameSizeManager";
import {
  customFrame,
  installCatalogShell,
  seededFrameSizes,
  storedFrameSize,
} from "./testing/catalogShell";

const BIG = storedFrameSize(customFrame("Big", 20, 24, "Poster"), "c1");

// A small library: the seeded sizes and whatever custom sizes the test stores.
function fakeLibrary(initial: FrameSize[]) {
  let rows = [...seededFrameSizes(), ...initial];
  const write = vi.fn(
    async (command: string, args?: Record<string, unknown>) => {
      const request = args?.request as FrameSize;
      if (command === "create_frame_size") {
        if (rows.some((row) => row.name === request.name)) {
          throw "Failed to create frame size: UNIQUE constraint failed: frame_sizes.name";
        }
        const option = customFrame(
          request.name,
          request.width_inches,
          request.height_inches,
          request.description,
        );
        rows = [...rows, storedFrameSize(option, "new")];
      }
      if (command === "delete_frame_size") {
        rows = rows.filter((row) => row.id !== args?.id);
      }
      return null;
    },
  );
  const shell = installCatalogShell({
    get_all_frame_sizes: () => rows,
    create_frame_size: (args) => write("create_frame_size", args),
    update_frame_size: (args) => write("update_frame_size", args),
    delete_frame_size: (args) => write("delete_frame_size", args),
  });
  return { shell, write };
}

const field = (label: string) => screen.getByLabelText(label);
const type = (label: string, value: string) =>
  fireEvent.change(field(label), { target: { value } });
const click = (name: string) =>
  fireEvent.click(screen.getByRole("button", { name }));

// The row's Delete button, then Delete in the page's confirmation.
function confirmDelete() {
  fireEvent.click(screen.getByTitle("Delete"));
  const question = screen.getByRole("alertdialog", {
    name: "Delete Frame Size",
  });
  fireEvent.click(within(question).getByRole("button", { name: "Delete" }));
}

function renderManager(isOpen = true) {
  const onClose = vi.fn();
  const view = render(<FrameSizeManager isOpen={isOpen} onClose={onClose} />);
  return { ...view, onClose };
}

describe("FrameSizeManager", () => {
  let library: ReturnType<typeof fakeLibrary>;
  beforeEach(() => {
    library = fakeLibrary([BIG]);
    vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => {
    library.shell.uninstall();
    vi.restoreAllMocks();
  });

  it("lists only the custom rows, with their size line", async () => {
    renderManager();
    expect(screen.getByText("Frame Size Manager")).toBeInTheDocument();
    expect(await screen.findByText("Big")).toBeInTheDocument();
    expect(screen.getByText("Poster")).toBeInTheDocument();
    expect(
      screen.getByText('20" × 24" (508.0mm × 609.6mm)'),
    ).toBeInTheDocument();
    expect(screen.queryByText('8×10"')).toBeNull();
    expect(screen.getAllByText("Custom")).toHaveLength(1);
  });

  it("creates a 12 × 16 inch size without description and lists it", async () => {
    renderManager();
    await screen.findByText("Big");
    click("Add New Frame Size");
    expect(screen.getByText("Add New Frame Size")).toBeInTheDocument();
    expect(field("Width (inches) *")).toHaveValue(null);
    type("Name *", '12×16"');
    type("Width (inches) *", "12");
    type("Height (inches) *", "16");
    click("Save");

    expect(
      await screen.findByText('12" × 16" (304.8mm × 406.4mm)'),
    ).toBeInTheDocument();
    expect(library.write).toHaveBeenCalledWith("create_frame_size", {
      request: {
        name: '12×16"',
        width_inches: 12,
        height_inches: 16,
        description: "",
      },
    });
    await waitFor(() => expect(screen.queryByLabelText("Name *")).toBeNull());
    expect(
      screen.getByRole("button", { name: "Add New Frame Size" }),
    ).toBeInTheDocument();
  });

  it.each([
    ["an empty name", "", "12", "16", "Name"],
    ["a width of 0", "Square", "0", "16", "Width (inches)"],
    ["no height", "Square", "12", "", "Height (inches)"],
    ["a negative height", "Square", "12", "-3", "Height (inches)"],
    ["nothing at all", "", "", "", "Name, Width (inches), Height (inches)"],
  ])(
    "refuses %s, naming the field, and sends nothing",
    async (_, name, width, height, named) => {
      renderManager();
      await screen.findByText("Big");
      click("Add New Frame Size");
      type("Name *", name);
      type("Width (inches) *", width);
      type("Height (inches) *", height);
      click("Save");
      expect(
        screen.getByText(
          `Please fill in all required fields with valid values: ${named}`,
        ),
      ).toBeInTheDocument();
      expect(library.write).not.toHaveBeenCalled();
    },
  );

  it("drops a missing field from the message once it is filled, and the message with the last", async () => {
    renderManager();
    await screen.findByText("Big");
    click("Add New Frame Size");
    type("Width (inches) *", "12");
    click("Save");
    const message = (named: string) =>
      `Please fill in all required fields with valid values: ${named}`;
    expect(
      screen.getByText(message("Name, Height (inches)")),
    ).toBeInTheDocument();
    type("Name *", "Square");
    expect(screen.getByText(message("Height (inches)"))).toBeInTheDocument();
    type("Width (inches) *", "0");
    expect(screen.getByText(message("Height (inches)"))).toBeInTheDocument();
    type("Height (inches) *", "16");
    expect(screen.queryByText(/Please fill in/)).toBeNull();
  });

  it("puts the focus in the first field and saves on Enter", async () => {
    renderManager();
    await screen.findByText("Big");
    click("Add New Frame Size");
    expect(field("Name *")).toHaveFocus();
    type("Name *", "Square");
    type("Width (inches) *", "12");
    type("Height (inches) *", "12");
    fireEvent.submit(field("Height (inches) *"));
    await waitFor(() =>
      expect(library.write).toHaveBeenCalledWith("create_frame_size", {
        request: {
          name: "Square",
          width_inches: 12,
          height_inches: 12,
          description: "",
        },
      }),
    );
    fireEvent.click(screen.getAllByTitle("Edit")[0]);
    expect(field("Name *")).toHaveFocus();
    expect(field("Name *")).toHaveValue("Big");
  });

  it("edits a row through the update command with its id", async () => {
    renderManager();
    await screen.findByText("Big");
    fireEvent.click(screen.getByTitle("Edit"));
    expect(screen.getByText("Edit Frame Size")).toBeInTheDocument();
    expect(field("Name *")).toHaveValue("Big");
    expect(field("Height (inches) *")).toHaveValue(24);
    type("Description", "Poster frame");
    click("Save");
    await waitFor(() =>
      expect(library.write).toHaveBeenCalledWith("update_frame_size", {
        request: {
          id: "c1",
          name: "Big",
          width_inches: 20,
          height_inches: 24,
          description: "Poster frame",
        },
      }),
    );
  });

  it("shows the library's refusal of a used name and keeps the form", async () => {
    renderManager();
    await screen.findByText("Big");
    click("Add New Frame Size");
    type("Name *", '8×10"');
    type("Width (inches) *", "8");
    type("Height (inches) *", "10");
    click("Save");
    expect(
      await screen.findByText(
        "Failed to create frame size: UNIQUE constraint failed: frame_sizes.name",
      ),
    ).toBeInTheDocument();
    expect(field("Name *")).toHaveValue('8×10"');
    expect(console.error).toHaveBeenCalledWith(
      "Failed to save frame size:",
      "Failed to create frame size: UNIQUE constraint failed: frame_sizes.name",
    );
  });

  it("asks in the page's confirmation and sends nothing when it is declined", async () => {
    renderManager();
    await screen.findByText("Big");
    fireEvent.click(screen.getByTitle("Delete"));
    const question = screen.getByRole("alertdialog", {
      name: "Delete Frame Size",
    });
    expect(
      within(question).getByText(
        "Are you sure you want to delete this frame size?",
      ),
    ).toBeInTheDocument();
    fireEvent.click(within(question).getByRole("button", { name: "Cancel" }));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(library.write).not.toHaveBeenCalled();
    expect(screen.getByText("Big")).toBeInTheDocument();
  });

  it("drops an unanswered question when the manager closes", async () => {
    const view = renderManager();
    await screen.findByText("Big");
    fireEvent.click(screen.getByTitle("Delete"));
    view.rerender(<FrameSizeManager isOpen={false} onClose={view.onClose} />);
    view.rerender(<FrameSizeManager isOpen onClose={view.onClose} />);
    await screen.findByText("Big");
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(library.write).not.toHaveBeenCalled();
  });

  it("deletes a confirmed row and loads the list again", async () => {
    renderManager();
    await screen.findByText("Big");
    confirmDelete();
    await waitFor(() => expect(screen.queryByText("Big")).toBeNull());
    expect(library.write).toHaveBeenCalledWith("delete_frame_size", {
      id: "c1",
    });
  });

  it("shows the library's refusal to delete in the banner", async () => {
    const refusal =
      "Failed to delete frame size: Invalid operation: Cannot delete default frame size";
    library.write.mockRejectedValueOnce(refusal);
    renderManager();
    await screen.findByText("Big");
    confirmDelete();
    expect(await screen.findByText(refusal)).toBeInTheDocument();
    expect(console.error).toHaveBeenCalledWith(
      "Failed to delete frame size:",
      refusal,
    );
    expect(screen.getByText("Big")).toBeInTheDocument();
  });

  it("keeps the list through a failed load; the next opening clears the banner", async () => {
    const { invoke } = library.shell.fake;
    const answer = invoke.getMockImplementation()!;
    const { rerender } = renderManager();
    await screen.findByText("Big");
    rerender(<FrameSizeManager isOpen={false} onClose={vi.fn()} />);

    const failure = "Failed to get frame sizes: disk I/O error";
    invoke.mockImplementation((command, args) =>
      command === "get_all_frame_sizes"
        ? Promise.reject(failure)
        : answer(command, args),
    );
    rerender(<FrameSizeManager isOpen onClose={vi.fn()} />);
    expect(await screen.findByText(failure)).toBeInTheDocument();
    expect(screen.getByText("Big")).toBeInTheDocument();
    expect(console.error).toHaveBeenCalledWith(
      "Failed to load frame sizes:",
      failure,
    );

    invoke.mockImplementation(answer);
    rerender(<FrameSizeManager isOpen={false} onClose={vi.fn()} />);
    rerender(<FrameSizeManager isOpen onClose={vi.fn()} />);
    await waitFor(() => expect(screen.queryByText(failure)).toBeNull());
  });

  it("shows an unfinished add again after closing and reopening", async () => {
    const { rerender, onClose } = renderManager();
    await screen.findByText("Big");
    click("Add New Frame Size");
    type("Name *", "Half done");
    type("Width (inches) *", "7");
    fireEvent.keyDown(document, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
    rerender(<FrameSizeManager isOpen={false} onClose={onClose} />);
    expect(screen.queryByText("Frame Size Manager")).toBeNull();
    rerender(<FrameSizeManager isOpen onClose={onClose} />);
    expect(field("Name *")).toHaveValue("Half done");
    expect(field("Width (inches) *")).toHaveValue(7);
    expect(field("Height (inches) *")).toHaveValue(null);
  });

  it("disables Save and Cancel while saving; Cancel then empties the form", async () => {
    let finish!: () => void;
    library.write.mockImplementationOnce(
      () => new Promise((resolve) => (finish = () => resolve(null))),
    );
    renderManager();
    await screen.findByText("Big");
    click("Add New Frame Size");
    type("Name *", "Slow");
    type("Width (inches) *", "5");
    type("Height (inches) *", "5");
    click("Save");
    expect(screen.getByRole("button", { name: "Saving..." })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Cancel" })).toBeDisabled();
    finish();
    await waitFor(() => expect(screen.queryByLabelText("Name *")).toBeNull());

    click("Add New Frame Size");
    expect(field("Name *")).toHaveValue("");
    click("Save");
    expect(
      screen.getByText(/^Please fill in all required/),
    ).toBeInTheDocument();
    click("Cancel");
    expect(screen.queryByText(/^Please fill in all required/)).toBeNull();
    expect(screen.queryByLabelText("Name *")).toBeNull();
  });

  it("closes the form after a save even when the reload then fails", async () => {
    const { invoke } = library.shell.fake;
    const answer = invoke.getMockImplementation()!;
    renderManager();
    await screen.findByText("Big");
    click("Add New Frame Size");
    type("Name *", "Wide");
    type("Width (inches) *", "30");
    type("Height (inches) *", "10");
    invoke.mockImplementation((command, args) =>
      command === "get_all_frame_sizes"
        ? Promise.reject("Failed to get frame sizes: busy")
        : answer(command, args),
    );
    click("Save");
    expect(
      await screen.findByText("Failed to get frame sizes: busy"),
    ).toBeInTheDocument();
    await waitFor(() => expect(screen.queryByLabelText("Name *")).toBeNull());
    expect(library.write).toHaveBeenCalledWith(
      "create_frame_size",
      expect.anything(),
    );
  });

  it("shows Loading... while the first load runs and nothing for an empty list", async () => {
    library.shell.uninstall();
    library = fakeLibrary([]);
    renderManager();
    expect(screen.getByText("Loading...")).toBeInTheDocument();
    await waitFor(() => expect(screen.queryByText("Loading...")).toBeNull());
    expect(screen.queryByTitle("Edit")).toBeNull();
  });
});
