import type { ViewStore } from '../store';
import { DesktopTransport } from './desktop_transport';
import { hostBridge } from './host_bridge';
import { BridgeSession, type AskUser } from './session';
import { SocketTransport, bridgeUrl, keyFromLocation } from './socket_transport';
import type { Transport } from './transport';

function chooseTransport(): Transport {
  const bridge = hostBridge();
  if (bridge) return new DesktopTransport(bridge);
  const key = keyFromLocation(location.search);
  return new SocketTransport(key, bridgeUrl(location, key));
}

// Wires the store to the core; messages start flowing once `start` is called on the result.
export function createSession(store: ViewStore, ask: AskUser): BridgeSession {
  return new BridgeSession(chooseTransport(), store, ask);
}
