import type { SavedFile } from '../bridge/commands';

// Hands data to the browser's download service under the given file name. Only a browser page downloads
// this way; in the desktop window the core saves files itself and the reply carries no file.
export function saveFile(name: string, data: string | Blob | Uint8Array, type: string): void {
  let blob: Blob;
  if (typeof data === 'string') blob = new Blob([data], { type: `${type};charset=utf-8` });
  else if (data instanceof Blob) blob = data;
  else blob = new Blob([data as BlobPart], { type });
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.hidden = true;
  document.body.appendChild(link);
  link.click();
  link.remove();
  // The download has taken its copy once the click has been handled.
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}


function bytesOf(base64: string): Uint8Array {
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

export function downloadSaved(file: SavedFile | null | undefined): void {
  if (file) saveFile(file.name, bytesOf(file.base64), file.type);
}
