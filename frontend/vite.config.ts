import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { openCvWasm } from "./plugins/openCvWasm.ts";

export default defineConfig({
  plugins: [react(), openCvWasm()],
  build: {
    target: "es2022",
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 16384,
    // The image runtime is a chunk of its own, for the page and again for the worker.
    rollupOptions: {
      output: {
        chunkFileNames: (chunk) =>
          chunk.name === "openCvRuntime"
            ? "assets/opencv-[hash].js"
            : "assets/[name]-[hash].js",
      },
    },
  },
  worker: {
    // The worker keeps its runtime in a separate chunk, loaded by the first request.
    format: "es",
    plugins: () => [openCvWasm()],
    rollupOptions: {
      output: {
        // The print's worker is named for the image runtime it loads; its encode workers have
        // none and keep their own names.
        entryFileNames: (chunk) =>
          chunk.name === "imageWorker"
            ? "assets/opencv-worker-[hash].js"
            : "assets/[name]-[hash].js",
        chunkFileNames: "assets/opencv-[hash].js",
      },
    },
  },
  test: {
    environment: "jsdom",
    setupFiles: ["./app/test-setup.ts"],
    include: ["app/**/*.test.{ts,tsx}", "plugins/**/*.test.ts"],
    deps: { interopDefault: false },
    // CTest runs these beside the native tests and the end-to-end files; on a loaded machine a
    // page's modules take long to load afresh and the heavier image checks take many times their
    // quiet time. The bound is for a test that hangs.
    testTimeout: 120000,
  },
});
