import { hostBridge } from '../bridge/host_bridge';

// The host opens exactly these hosts, over https only; the page checks first so it never asks in vain.
export const ALLOWED_LINK_HOSTS: readonly string[] = ['github.com', 'webkitgtk.org'];

export function isAllowedLink(address: string): boolean {
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return false;
  }
  return url.protocol === 'https:' && ALLOWED_LINK_HOSTS.includes(url.hostname) && url.port === '';
}

// Opens an allowed address in the user's browser: through the host in the desktop window, otherwise
// in a new tab that cannot reach this page.
export async function openExternal(address: string): Promise<boolean> {
  if (!isAllowedLink(address)) return false;
  const bridge = hostBridge();
  if (bridge) {
    if (typeof bridge.openUrl !== 'function') return false;
    try {
      return (await bridge.openUrl(address)) !== false;
    } catch {
      return false;
    }
  }
  // window.open with "noopener" always answers null, so a link click does the opening instead.
  const link = document.createElement('a');
  link.href = address;
  link.target = '_blank';
  link.rel = 'noopener noreferrer';
  link.click();
  return true;
}
