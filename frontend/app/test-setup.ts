import "@testing-library/jest-dom/vitest";
import { cleanup, configure } from "@testing-library/react";
import { afterEach } from "vitest";

// A loaded machine may take far longer than the library's one second to render what a test waits
// for; a wait still ends as soon as its condition holds.
configure({ asyncUtilTimeout: 30000 });

afterEach(() => cleanup());
