import { useEffect } from "react";

const FULLSCREEN_EVENTS = ["fullscreenchange", "webkitfullscreenchange"];

function fillWindow(): void {
  const elements = [
    document.getElementById("root"),
    document.body,
    document.documentElement,
  ];
  for (const element of elements) {
    if (element) element.style.height = "100%";
  }
}

// Keeps the page as high as the web view across resizes and full-screen changes.
export function usePageHeightFix(): void {
  useEffect(() => {
    fillWindow();
    window.addEventListener("resize", fillWindow);
    for (const name of FULLSCREEN_EVENTS)
      document.addEventListener(name, fillWindow);
    return () => {
      window.removeEventListener("resize", fillWindow);
      for (const name of FULLSCREEN_EVENTS)
        document.removeEventListener(name, fillWindow);
    };
  }, []);
}
