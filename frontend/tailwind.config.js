/** @type {import('tailwindcss').Config} */
export default {
  // Test files are not part of the page, so their class names stay out of the sheet.
  content: ["./index.html", "./app/**/*.{ts,tsx}", "!./app/**/*.test.{ts,tsx}"],
  darkMode: "media",
  theme: {
    extend: {
      colors: {
        "apple-blue": "#007AFF",
        "apple-gray": "#F5F5F7",
        "apple-border": "#E5E5EA",
        "apple-button": "#D1D1D6",
        "apple-text": "#1D1D1F",
        "apple-secondary": "#86868B",
      },
      fontFamily: {
        apple: [
          "-apple-system",
          "BlinkMacSystemFont",
          "Segoe UI",
          "Roboto",
          "Helvetica Neue",
          "Arial",
          "sans-serif",
        ],
      },
    },
  },
  plugins: [],
};
