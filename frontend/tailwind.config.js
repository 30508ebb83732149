/** @type {import('tailwindcss').Config} */
export default {
  content: ["./index.html", "./app/**/*.{ts,tsx}"],
  theme: { extend: {} },
  plugins: [],
};
