// The addresses of the settings screens.

export const settingsPath = () => "/settings";
export const bexioImportPath = () => `${settingsPath()}/bexio`;
