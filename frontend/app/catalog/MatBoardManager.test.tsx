import {
  fireEvent,
  render,
  screen,
  waitFor,
  within,
} from "@testing-library/react";
import {
  afterEach,
  beforeEach,
  describe,
  expect,
  it,
  vi,
  type Mock,
} from "vitest";
import { DEFAULT_MAT_WIDTHS } from "./catalogOptions";
import { MatBoardManager } from "./MatBoardManager";
import {
  customBoard,
  installCatalogShell,
  seededMatBoards,
  storedMatBoard,
} from "./testing/catalogShell";

const SAGE = storedMatBoard(
  customBoard("Sage", [0.375, 0.5, 2], "#9caf88", 1.5),
  "c1",
);

const field = (label: string) => screen.getByLabelText(label);
const type = (label: string, value: string) =>
  fireEvent.change(field(label), { target: { value } });
const click = (name: string) =>
  fireEvent.click(screen.getByRole("button", { name }));
const widthField = () => screen.getByPlaceholderText("Add width (inches)");
const chips = () =>
  screen
    .getAllByRole("button", { name: /^Remove / })
    .map((button) => button.parentElement!.textContent);

describe("MatBoardManager", () => {
  let shell: ReturnType<typeof installCatalogShell>;
  let write: Mock<(command: string, args: unknown) => Promise<unknown>>;
  beforeEach(() => {
    write = vi.fn(async () => null as unknown);
    shell = installCatalogShell({
      get_all_mat_boards: () => [...seededMatBoards(), SAGE],
      create_mat_board: (args) => write("create_mat_board", args),
      update_mat_board: (args) => write("update_mat_board", args),
      delete_mat_board: (args) => write("delete_mat_board", args),
    });
    vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => {
    shell.uninstall();
    vi.restoreAllMocks();
  });

  const openAdd = async () => {
    render(<MatBoardManager isOpen onClose={vi.fn()} />);
    await screen.findByText("Sage");
    click("Add New Mat Board");
  };

  it("lists the custom boards with thickness and widths", async () => {
    render(<MatBoardManager isOpen onClose={vi.fn()} />);
    expect(screen.getByText("Mat Board Manager")).toBeInTheDocument();
    expect(await screen.findByText("Sage")).toBeInTheDocument();
    expect(screen.getByText('Thickness: 0.059"')).toBeInTheDocument();
    expect(screen.getByText('Widths: 0.375", 0.5", 2"')).toBeInTheDocument();
    expect(screen.getByTitle("#9caf88")).toBeInTheDocument();
    expect(screen.queryByText("Cream")).toBeNull();
  });

  it("sends a new board left at the defaults but for its name", async () => {
    await openAdd();
    expect(field("Thickness (inches) *")).toHaveValue(0.06);
    type("Name *", "Plain");
    click("Save");
    await waitFor(() =>
      expect(write).toHaveBeenCalledWith("create_mat_board", {
        request: {
          name: "Plain",
          color: "#ffffff",
          thickness_mm: 0.06 * 25.4,
          available_widths: [...DEFAULT_MAT_WIDTHS],
        },
      }),
    );
  });

  it("sends the colour text as typed and the picker's colour", async () => {
    await openAdd();
    type("Name *", "Odd");
    type("Color *", "teal");
    click("Save");
    await waitFor(() =>
      expect(write).toHaveBeenLastCalledWith("create_mat_board", {
        request: expect.objectContaining({ color: "teal" }),
      }),
    );
    fireEvent.click(
      await screen.findByRole("button", { name: "Add New Mat Board" }),
    );
    type("Name *", "Picked");
    fireEvent.input(screen.getByLabelText("Color picker"), {
      target: { value: "#aabbcc" },
    });
    expect(field("Color *")).toHaveValue("#aabbcc");
  });

  it.each<[string, string, () => void, string]>([
    ["no name", "", () => {}, "Name"],
    [
      "no widths",
      "Broken",
      () => removeEveryWidth(),
      "Available Widths (inches)",
    ],
    ["an empty colour", "Broken", () => type("Color *", ""), "Color"],
  ])("refuses a board with %s, naming it", async (_, name, spoil, named) => {
    await openAdd();
    type("Name *", name);
    spoil();
    click("Save");
    expect(
      screen.getByText(`Please fill in all required fields: ${named}`),
    ).toBeInTheDocument();
    expect(write).not.toHaveBeenCalled();
  });

  it("adds a width on Enter in its field without saving the board", async () => {
    await openAdd();
    type("Name *", "Keyed");
    removeEveryWidth();
    click("Save");
    expect(
      screen.getByText(
        "Please fill in all required fields: Available Widths (inches)",
      ),
    ).toBeInTheDocument();
    fireEvent.change(widthField(), { target: { value: "0.625" } });
    fireEvent.keyDown(widthField(), { key: "Enter" });
    expect(screen.getByRole("button", { name: 'Remove 0.625"' })).toBeVisible();
    expect(screen.queryByText(/Please fill in/)).toBeNull();
    expect(write).not.toHaveBeenCalled();
  });

  function removeEveryWidth() {
    for (const width of DEFAULT_MAT_WIDTHS) click(`Remove ${width}"`);
    expect(screen.queryAllByRole("button", { name: /^Remove / })).toEqual([]);
  }

  it("edits a board in inches and sends it back in millimetres", async () => {
    render(<MatBoardManager isOpen onClose={vi.fn()} />);
    await screen.findByText("Sage");
    fireEvent.click(screen.getByTitle("Edit"));
    expect(screen.getByText("Edit Mat Board")).toBeInTheDocument();
    expect(field("Thickness (inches) *")).toHaveValue(1.5 / 25.4);
    expect(chips()).toEqual(['0.375"', '0.5"', '2"']);
    click('Remove 0.5"');
    click("Save");
    await waitFor(() =>
      expect(write).toHaveBeenCalledWith("update_mat_board", {
        request: {
          id: "c1",
          name: "Sage",
          color: "#9caf88",
          thickness_mm: (1.5 / 25.4) * 25.4,
          available_widths: [0.375, 2],
        },
      }),
    );
  });

  it.each([
    ["empty text", ""],
    ["non-numeric text", "abc"],
  ])("puts 0.06 back when the thickness is %s", async (_, text) => {
    await openAdd();
    type("Thickness (inches) *", "0.125");
    expect(field("Thickness (inches) *")).toHaveValue(0.125);
    type("Thickness (inches) *", text);
    expect(field("Thickness (inches) *")).toHaveValue(0.06);
  });

  it("adds a new width in ascending order and empties the text", async () => {
    await openAdd();
    fireEvent.change(widthField(), { target: { value: "0.625" } });
    click("Add");
    expect(chips()).toEqual([
      '0.375"',
      '0.5"',
      '0.625"',
      '0.75"',
      '1"',
      '1.25"',
      '1.5"',
      '2"',
    ]);
    expect(widthField()).toHaveValue(null);
  });

  it.each(["0.5", "0", "-1"])(
    "ignores the width text %j and keeps it",
    async (text) => {
      await openAdd();
      fireEvent.change(widthField(), { target: { value: text } });
      click("Add");
      expect(chips()).toHaveLength(DEFAULT_MAT_WIDTHS.length);
      expect(widthField()).toHaveValue(Number(text));
    },
  );

  it("keeps the add-width text through Cancel and Add New", async () => {
    await openAdd();
    fireEvent.change(widthField(), { target: { value: "3" } });
    click("Cancel");
    click("Add New Mat Board");
    expect(widthField()).toHaveValue(3);
  });

  it("asks before deleting and sends the row's id", async () => {
    render(<MatBoardManager isOpen onClose={vi.fn()} />);
    await screen.findByText("Sage");
    fireEvent.click(screen.getByTitle("Delete"));
    const question = screen.getByRole("alertdialog", {
      name: "Delete Mat Board",
    });
    expect(
      within(question).getByText(
        "Are you sure you want to delete this mat board?",
      ),
    ).toBeInTheDocument();
    expect(write).not.toHaveBeenCalled();
    fireEvent.click(within(question).getByRole("button", { name: "Delete" }));
    await waitFor(() =>
      expect(write).toHaveBeenCalledWith("delete_mat_board", { id: "c1" }),
    );
  });

  it("shows a refused save in the banner and keeps the form", async () => {
    const refusal =
      "Failed to create mat board: UNIQUE constraint failed: mat_boards.name";
    write.mockRejectedValueOnce(refusal);
    await openAdd();
    type("Name *", "Cream");
    click("Save");
    expect(await screen.findByText(refusal)).toBeInTheDocument();
    expect(field("Name *")).toHaveValue("Cream");
    expect(console.error).toHaveBeenCalledWith(
      "Failed to save mat board:",
      refusal,
    );
  });
});
