import { useCallback, useEffect, useRef, useState } from "react";
import { invoke } from "../shell/bridge";
import { failureReason } from "./failureReason";

export const MOBILE_UPLOAD_PORT = 9181;
// The server binds its port in the background; the QR code is asked for once it had time to.
const QR_CODE_DELAY_MS = 1000;

type Notify = (title: string, message?: string) => void;

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

// The phone upload server as the panel sees it: started, announced by a QR code, stopped. The
// server outlives the page that started it (the error screen's Try again draws the home page
// anew), so a new page asks the back end whether one runs: only a running server has a QR code.
export function useMobileUpload(showInfo: Notify, showError: Notify) {
  const [showQrPanel, setShowQrPanel] = useState(false);
  const [qrCodeDataUrl, setQrCodeDataUrl] = useState("");
  const [isServerRunning, setIsServerRunning] = useState(false);
  const [isStartingServer, setIsStartingServer] = useState(false);
  // Read before any state has been drawn again, so that a quick second press starts nothing.
  const isBusy = useRef(false);

  const close = useCallback(() => {
    isBusy.current = false;
    setIsServerRunning(false);
    setShowQrPanel(false);
  }, []);

  useEffect(() => {
    let isCurrent = true;
    invoke<string>("get_server_qr_code").then(
      (url) => {
        if (!isCurrent || isBusy.current) return;
        isBusy.current = true;
        setIsServerRunning(true);
        setShowQrPanel(true);
        setQrCodeDataUrl(url);
      },
      // Refused: no server runs, or none the page could announce; the button starts one.
      () => undefined,
    );
    return () => {
      isCurrent = false;
    };
  }, []);

  const startMobileUpload = useCallback(async () => {
    if (isBusy.current) return;
    isBusy.current = true;
    setIsStartingServer(true);
    setShowQrPanel(true);
    try {
      await invoke("start_http_server", { port: MOBILE_UPLOAD_PORT });
      setIsServerRunning(true);
      showInfo("Mobile Upload Ready", "Server is running...");
      await wait(QR_CODE_DELAY_MS);
      setQrCodeDataUrl(await invoke<string>("get_server_qr_code"));
    } catch (error) {
      showError("Failed to start mobile upload", failureReason(error));
      close();
    } finally {
      setIsStartingServer(false);
    }
  }, [showInfo, showError, close]);

  const stopMobileUpload = useCallback(async () => {
    try {
      await invoke("stop_http_server");
      showInfo(
        "Mobile Upload Stopped",
        "Mobile upload server has been stopped",
      );
    } catch {
      showError("Stop Server Failed", "Failed to stop mobile upload server");
    } finally {
      close();
      setQrCodeDataUrl("");
    }
  }, [showInfo, showError, close]);

  return {
    showQrPanel,
    qrCodeDataUrl,
    isServerRunning,
    isStartingServer,
    startMobileUpload,
    stopMobileUpload,
  };
}
