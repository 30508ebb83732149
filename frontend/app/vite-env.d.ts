/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_ABOUT_URL?: string;
}
