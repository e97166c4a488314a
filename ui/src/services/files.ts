// Hands data to the browser's download service under the given file name.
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
