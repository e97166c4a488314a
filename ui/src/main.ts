import '../styles/app.css';
import { createSession } from './bridge/connect';
import { isDesktopShell } from './bridge/host_bridge';
import { buildApp } from './shell/app';
import { createConfirmDialog } from './shell/confirm_dialog';
import { ViewStore } from './store';

// The page draws only what the core pushes: build every view, then connect so that the first snapshot
// finds them all listening.
function start(): void {
  const store = new ViewStore(isDesktopShell());
  const ask = createConfirmDialog();
  const session = createSession(store, ask);
  const root = document.getElementById('app') ?? document.body;
  buildApp(root, store);
  session.start();
}

if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start, { once: true });
else start();
