// The object the desktop host places in the page before its script runs.
export interface HostBridge {
  key: string;
  os: string;
  post(text: string): void;
  listen(fn: (text: string) => void): void;
  openUrl(url: string): Promise<boolean>;
}

declare global {
  interface Window {
    __quorvelBridge?: HostBridge;
  }
}

export function hostBridge(): HostBridge | undefined {
  return window.__quorvelBridge;
}

export function isDesktopShell(): boolean {
  return hostBridge() !== undefined;
}
