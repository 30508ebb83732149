import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

export default defineConfig({
  plugins: [react()],
  build: {
    target: "es2022",
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 16384,
  },
  test: {
    environment: "jsdom",
    setupFiles: ["./app/test-setup.ts"],
    include: ["app/**/*.test.{ts,tsx}"],
    // CTest runs these beside the native tests and the end-to-end run; a loaded machine needs
    // more than the default five seconds to load a page's modules afresh.
    testTimeout: 20000,
  },
});
