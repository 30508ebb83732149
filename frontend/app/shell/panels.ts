export type PanelName = "library" | "preview" | "print";
