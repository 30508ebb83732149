import { Component, type ErrorInfo, type ReactNode } from "react";
import { RefreshCw, TriangleAlert, X } from "lucide-react";
import { safeInvoke } from "./bridge";

interface Props {
  children: ReactNode;
}

interface State {
  hasError: boolean;
  error: unknown;
}

function messageOf(error: unknown): string {
  const message = error instanceof Error ? error.message : undefined;
  return message || "An unexpected error occurred. Please try again.";
}

export class ErrorBoundary extends Component<Props, State> {
  state: State = { hasError: false, error: null };

  static getDerivedStateFromError(error: unknown): State {
    return { hasError: true, error };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error("ErrorBoundary caught an error:", error, info);
  }

  handleRetry = () => this.setState({ hasError: false, error: null });

  handleExit = async () => {
    try {
      await safeInvoke("close_window");
    } catch (rejection) {
      console.error("Failed to close application:", rejection);
      window.close();
    }
  };

  render() {
    if (!this.state.hasError) return this.props.children;
    return (
      <div className="fixed inset-0 z-[9999] flex items-center justify-center bg-[#f3f4f6] backdrop-blur">
        <div className="w-full max-w-md rounded-xl bg-white p-8 text-center shadow-lg">
          <div className="mx-auto mb-4 flex h-16 w-16 items-center justify-center rounded-full bg-red-100">
            <TriangleAlert size={32} className="text-red-600" />
          </div>
          <h1 className="mb-2 text-xl font-semibold text-gray-900">
            Something went wrong
          </h1>
          <p className="mb-6 text-gray-600">{messageOf(this.state.error)}</p>
          <div className="flex justify-center gap-3">
            <button
              type="button"
              onClick={this.handleRetry}
              className="inline-flex items-center gap-2 rounded-lg bg-red-600 px-4 py-2 text-white hover:bg-red-700"
            >
              <RefreshCw size={16} />
              Try again
            </button>
            <button
              type="button"
              onClick={this.handleExit}
              className="inline-flex items-center gap-2 rounded-lg bg-gray-200 px-4 py-2 text-gray-800 hover:bg-gray-300"
            >
              <X size={16} />
              Exit
            </button>
          </div>
        </div>
      </div>
    );
  }
}
