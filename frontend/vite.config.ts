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
    deps: { interopDefault: false },
  },
});
